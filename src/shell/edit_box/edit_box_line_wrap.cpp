#include "shell/edit_box/edit_box_line_wrap.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "shell/edit_box/edit_box_gbk_chars.h"

namespace zerlith::edit_box {

namespace {

// The widths of one walk over a line, with the ASCII characters' kept at hand: a line of
// megabytes is mostly ASCII, decoded and measured here without a call.
class Measure {
  public:
    explicit Measure(CharWidths& widths) : widths_(widths) { ascii_.fill(-1); }

    DecodedChar decode(std::string_view bytes, std::size_t pos) const {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        if (byte != 0 && byte < 0x80)
            return {1, byte};
        return decode_char(bytes, pos);
    }
    int width(char16_t code) {
        if (code >= ascii_.size())
            return widths_.width(code);
        int& width = ascii_[code];
        if (width < 0)
            width = widths_.width(code);
        return width;
    }
    int width_between(std::string_view bytes, std::size_t from, std::size_t to) {
        int x = 0;
        for (std::size_t pos = from; pos < to && pos < bytes.size();) {
            const DecodedChar decoded = decode(bytes, pos);
            x += width(decoded.code);
            pos += decoded.length;
        }
        return x;
    }

  private:
    CharWidths& widths_;
    std::array<int, 0x80> ascii_;
};

}  // namespace

int width_between(std::string_view bytes, std::size_t from, std::size_t to, CharWidths& widths) {
    return Measure(widths).width_between(bytes, from, to);
}

// Walks the line from the row that starts at `from` to its end, handing each new row to
// `on_row`, which returns false to stop. The word carried over to a new row fitted in the row
// before, and the character that broke that row is measured again in the new one, so a row's
// rows after it depend only on the bytes from its start: the walk can start at any row and
// finds the rows a walk from the line's start finds.
template <typename OnRow>
void LineRows::wrap(std::string_view bytes, std::size_t from, int width, CharWidths& widths,
                    OnRow on_row) {
    Measure measure(widths);
    std::size_t row_start = from;
    int x = 0;
    std::size_t break_after_blank = 0;  // none in this row while not past row_start
    for (std::size_t pos = from; pos < bytes.size();) {
        const DecodedChar decoded = measure.decode(bytes, pos);
        const int advance = measure.width(decoded.code);
        if (x + advance > width && pos > row_start) {
            const std::size_t next = break_after_blank > row_start ? break_after_blank : pos;
            if (!on_row(Row{next, pos}))
                return;
            row_start = next;
            x = measure.width_between(bytes, next, pos);
            break_after_blank = 0;
            continue;  // the character may not fit after the word carried over either
        }
        x += advance;
        pos += decoded.length;
        if (decoded.code == u' ' || decoded.code == u'\t')
            break_after_blank = pos;
    }
}

LineRows::LineRows(std::string_view bytes, int width, CharWidths& widths)
    : rows_{{0, 0}}, length_(bytes.size()) {
    wrap(bytes, 0, width, widths, [this](Row row) {
        rows_.push_back(row);
        return true;
    });
}

void LineRows::rewrap(std::string_view bytes, const LineEdit& edit, int width, CharWidths& widths) {
    // A row stands when the character that broke the row before it, and the byte after that
    // character (a trail byte it may pair with), lie before the edit.
    const auto stands = [&](const Row& row) { return row.decided_at + 2 <= edit.at; };
    const auto first_new =
        std::partition_point(rows_.begin() + 1, rows_.end(), stands) - rows_.begin();
    const std::size_t kept = static_cast<std::size_t>(first_new);  // rows_[kept - 1] stands

    const std::size_t shift = edit.inserted - edit.removed;  // modulo 2^64
    const std::size_t same_after = edit.at + edit.inserted;  // the old tail starts here now
    std::vector<Row> fresh;
    std::size_t resumed = rows_.size();  // the old row the walk met, if any
    wrap(bytes, rows_[kept - 1].start, width, widths, [&](Row row) {
        fresh.push_back(row);
        if (!edit.tail_kept || row.start < same_after)
            return true;
        const std::size_t old_start = row.start - shift;
        const auto old = std::lower_bound(
            rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end(), old_start,
            [](const Row& r, std::size_t start) { return r.start < start; });
        if (old == rows_.end() || old->start != old_start)
            return true;
        resumed = static_cast<std::size_t>(old - rows_.begin());
        return false;  // from here on the old rows, shifted
    });

    std::vector<Row> rows;
    rows.reserve(kept + fresh.size() + (rows_.size() - std::min(resumed + 1, rows_.size())));
    rows.insert(rows.end(), rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(kept));
    rows.insert(rows.end(), fresh.begin(), fresh.end());
    for (std::size_t i = resumed + 1; i < rows_.size(); ++i)
        rows.push_back({rows_[i].start + shift, rows_[i].decided_at + shift});
    rows_ = std::move(rows);
    length_ = bytes.size();
}

std::size_t LineRows::end(int row) const {
    const auto next = static_cast<std::size_t>(row) + 1;
    return next < rows_.size() ? rows_[next].start : length_;
}

int LineRows::row_of(std::size_t offset) const {
    const auto after = std::upper_bound(rows_.begin(), rows_.end(), offset,
                                        [](std::size_t at, const Row& r) { return at < r.start; });
    return static_cast<int>(std::distance(rows_.begin(), after)) - 1;
}

}  // namespace zerlith::edit_box
