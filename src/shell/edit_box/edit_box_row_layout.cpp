/*
 * Lays out the document's logical lines into screen rows at a width. Only lines longer than
 * kLongLineBytes keep their LineRows, in long_lines_ sorted by line number; shorter lines are
 * wrapped each time they are asked for, through Rows. update must run after the document's
 * LineIndex has taken the same edit, since it reads the index's new line count against the one
 * kept here. Units number rows for scrolling: each line counts one, and each kept line adds its
 * further rows, summed lazily into extra_rows_.
 */
#include "shell/edit_box/edit_box_row_layout.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "shell/edit_box/edit_box_gbk_chars.h"
#include "shell/edit_box/edit_box_line_breaks.h"

namespace zerlith::edit_box {

namespace {

// Calls `found(line, start, end)` for every line of more than `min_length` bytes (its own
// bytes, without the line break) from `line`, which starts at `start`, to the line that holds
// `until`. Setting a history of short lines costs one pass over its bytes, sixteen at a time,
// looking only at the lines that end in each block.
template <typename Found>
void for_each_long_line(std::string_view text, std::size_t line, std::size_t start,
                        std::size_t until, std::size_t min_length, Found found) {
    // Called with the byte that ends a line; for CR LF this is the LF, so the line's own bytes
    // stop before the CR.
    const auto line_ends_at = [&](std::size_t at) {
        std::size_t end = at;
        if (text[at] == '\n' && at > start && text[at - 1] == '\r')
            --end;
        // The loops only test `start <= until` between blocks, so line ends later in the same
        // block, past the line holding `until`, are still counted here but not reported.
        if (start <= until && end - start > min_length)
            found(line, start, end);
        ++line;
        start = at + 1;
    };
    std::size_t at = start;
    // The byte after a block tells whether a CR at its end ends a line.
    const bool blocks = can_scan_blocks();
    // A block is taken only while its following byte exists, because line_ends_in_block reads it.
    for (; blocks && at + kBlockBytes + 1 <= text.size() && start <= until; at += kBlockBytes) {
        for (unsigned mask = line_ends_in_block(text.data() + at); mask != 0; mask &= mask - 1)
            line_ends_at(at + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
    for (; at < text.size() && start <= until; ++at) {
        if (ends_line(text, at))
            line_ends_at(at);
    }
    // The last line has no break. It is reported only when the walk reached the text's end, not
    // when it stopped at `until`.
    if (at >= text.size() && start <= until && text.size() - start > min_length)
        found(line, start, text.size());
}

}  // namespace

RowLayout::RowLayout(const Document& document, CharWidths& widths, int width)
    : document_(document), widths_(widths), width_(std::max(1, width)) {
    reset();
}

void RowLayout::set_width(int width) {
    width = std::max(1, width);
    if (width == width_)
        return;
    width_ = width;
    // Each kept line is wrapped again from its start. Short lines need nothing, since they are
    // laid out when asked for.
    for (LongLine& kept : long_lines_)
        kept.rows = LineRows(line_bytes(kept.line), width_, widths_);
    // The row sums depend on the kept lines' row counts and are counted again on the next unit
    // query.
    extra_rows_counted_ = false;
}

void RowLayout::reset() {
    located_.reset();
    line_count_ = document_.lines().line_count();
    // Walks the whole text, so every line over kLongLineBytes is kept.
    long_lines_ = lay_out_long_lines(0, 0, document_.text().size());
    extra_rows_counted_ = false;
}

std::vector<RowLayout::LongLine> RowLayout::lay_out_long_lines(std::size_t line, std::size_t start,
                                                               std::size_t until) const {
    const std::string_view text = document_.text();
    std::vector<LongLine> laid_out;
    for_each_long_line(
        text, line, start, until, kLongLineBytes,
        [&](std::size_t number, std::size_t from, std::size_t to) {
            laid_out.push_back({number, LineRows(text.substr(from, to - from), width_, widths_)});
        });
    return laid_out;
}

void RowLayout::update(std::size_t pos, std::size_t removed, std::size_t inserted) {
    const Text& text = document_.text();
    const LineIndex& lines = document_.lines();
    extra_rows_counted_ = false;
    located_.reset();
    // A joined line gives 2^64 - 1, and adding that to a kept line's number below takes one off.
    const std::size_t line_shift = lines.line_count() - line_count_;  // modulo 2^64
    line_count_ = lines.line_count();

    // The lines from `first` to `last` hold the edit now; before it, `first` to `old_last`
    // did. A CR before the edit may have paired with an LF after it, or now pair with an
    // inserted one, so its line counts as edited too.
    std::size_t first = lines.line_of(text, pos);
    if (pos > 0 && text[pos - 1] == '\r')
        first = lines.line_of(text, pos - 1);
    const std::size_t last = lines.line_of(text, pos + inserted);
    // The line number that the edit's last line had before the edit.
    const std::size_t old_last = last - line_shift;
    const auto before_line = [](const LongLine& kept, std::size_t line) {
        return kept.line < line;
    };
    const auto from = std::lower_bound(long_lines_.begin(), long_lines_.end(), first, before_line);
    // The kept entries from `first` to `old_last` are the ones the edit touched. They are erased
    // below and replaced by `edited`.
    const auto to = std::lower_bound(from, long_lines_.end(), old_last + 1, before_line);

    std::vector<LongLine> edited;
    const std::size_t first_start = lines.line_start(text, first);
    const std::size_t first_end = lines.line_end(text, first);
    const std::string_view first_bytes =
        std::string_view(text).substr(first_start, first_end - first_start);
    if (first_bytes.size() > kLongLineBytes) {
        if (from != to && from->line == first) {
            // The line kept its start: its rows before the edit stand.
            const bool within_line = first == last && line_shift == 0 && pos >= first_start &&
                                     pos + inserted <= first_end &&
                                     from->rows.length() + inserted - removed == first_bytes.size();
            LineRows rows = std::move(from->rows);
            rows.rewrap(first_bytes,
                        {std::min(pos, first_end) - first_start, removed, inserted, within_line},
                        width_, widths_);
            edited.push_back({first, std::move(rows)});
        } else {
            // The line was short before, or no kept entry matches it, so it is wrapped from
            // scratch.
            edited.push_back({first, LineRows(first_bytes, width_, widths_)});
        }
    }
    if (last > first) {
        // The lines after `first` up to the one holding the edit's end are new. next_line_start
        // skips the break that ends `first`.
        std::vector<LongLine> after =
            lay_out_long_lines(first + 1, next_line_start(text, first_end), pos + inserted);
        std::move(after.begin(), after.end(), std::back_inserter(edited));
    }

    const auto at = long_lines_.erase(from, to);
    const auto shifted_from = long_lines_.insert(at, std::make_move_iterator(edited.begin()),
                                                 std::make_move_iterator(edited.end())) +
                              static_cast<std::ptrdiff_t>(edited.size());
    // The kept lines after the edit are renumbered by the line shift.
    for (auto kept = shifted_from; kept != long_lines_.end(); ++kept)
        kept->line += line_shift;
}

const RowLayout::LongLine* RowLayout::long_line(std::size_t line) const {
    const auto found = std::lower_bound(
        long_lines_.begin(), long_lines_.end(), line,
        [](const LongLine& kept, std::size_t number) { return kept.line < number; });
    return found != long_lines_.end() && found->line == line ? &*found : nullptr;
}

std::string_view RowLayout::line_bytes(std::size_t line) const {
    // A kept line's rows are updated on every edit, so their length is the line's length.
    if (const LongLine* kept = long_line(line)) {
        // The kept length spares a walk to the end of a long line.
        const std::size_t start = document_.lines().line_start(document_.text(), line);
        return std::string_view(document_.text()).substr(start, kept->rows.length());
    }
    return document_.line_bytes(line);
}

// The rows of one line: a kept line's own, or a short line's laid out for the asking.
class RowLayout::Rows {
  public:
    // A Rows can point into long_lines_, so it is valid only until the layout next changes.
    Rows(const RowLayout& layout, std::size_t line) : bytes_(layout.line_bytes(line)) {
        if (const LongLine* kept = layout.long_line(line))
            kept_ = &kept->rows;
        else
            laid_out_.emplace(bytes_, layout.width_, layout.widths_);
    }
    const LineRows& operator*() const { return kept_ != nullptr ? *kept_ : *laid_out_; }
    const LineRows* operator->() const { return &**this; }
    std::string_view bytes() const { return bytes_; }

  private:
    std::string_view bytes_;
    const LineRows* kept_ = nullptr;
    std::optional<LineRows> laid_out_;
};

int RowLayout::rows_of(std::size_t line) const {
    if (const LongLine* kept = long_line(line))
        return kept->rows.count();
    return Rows(*this, line)->count();
}

std::pair<std::size_t, std::size_t> RowLayout::row_span(RowPos row) const {
    const Rows rows(*this, row.line);
    return {rows->start(row.row), rows->end(row.row)};
}

const RowLayout::Located& RowLayout::locate(std::size_t pos) const {
    // One position is cached, because a caret query often asks for its row and then its x. reset
    // and update drop the cache.
    if (!located_ || located_->pos != pos) {
        const std::size_t line = document_.lines().line_of(document_.text(), pos);
        located_ = {pos, line, document_.lines().line_start(document_.text(), line)};
    }
    return *located_;
}

RowPos RowLayout::row_of_position(std::size_t pos) const {
    const Located& at = locate(pos);
    return {at.line, Rows(*this, at.line)->row_of(pos - at.start)};
}

int RowLayout::x_of_position(std::size_t pos) const {
    const Located at = locate(pos);
    const Rows rows(*this, at.line);
    const std::size_t offset = pos - at.start;
    // The caret's x is measured from the start of its own row, not from the line's start.
    return width_between(rows.bytes(), rows->start(rows->row_of(offset)), offset, widths_);
}

std::size_t RowLayout::position_in_row(RowPos row, int x) const {
    const Rows rows(*this, row.line);
    const std::string_view bytes = rows.bytes();
    const std::size_t start = rows->start(row.row);
    const std::size_t end = rows->end(row.row);
    std::size_t p = start;
    int left = 0;
    while (p < end) {
        const DecodedChar decoded = decode_char(bytes, p);
        const int advance = widths_.width(decoded.code);
        // A click on a character's left half places the caret before it. With left 10 and advance
        // 8, an x of 13 stops here and an x of 14 goes past.
        if (x < left + advance / 2)
            break;
        left += advance;
        p += decoded.length;
    }
    // At the end of a row that is not the line's last, row_of would show the caret at the next
    // row's start. So the caret steps back one character and stays in the clicked row.
    if (p == end && end != bytes.size() && p > start)
        p = previous_char_boundary(bytes, p);
    return document_.lines().line_start(document_.text(), row.line) + p;
}

RowPos RowLayout::rows_before(RowPos from, int count) const {
    while (count > 0) {
        if (from.row >= count)
            return {from.line, from.row - count};
        count -= from.row;
        if (from.line == 0)
            return {0, 0};
        --count;
        from.line -= 1;
        from.row = rows_of(from.line) - 1;
    }
    return from;
}

RowPos RowLayout::rows_after(RowPos from, int count) const {
    while (count > 0) {
        const int rows = rows_of(from.line);
        if (from.row + count < rows)
            return {from.line, from.row + count};
        // The walk stops at the last row of the last line.
        if (from.line + 1 >= line_count_)
            return {from.line, rows - 1};
        // Moving to the next line's row 0 uses up the rows left in this line, counting the one
        // moved into.
        count -= rows - from.row;
        from = {from.line + 1, 0};
    }
    return from;
}

void RowLayout::count_extra_rows() const {
    if (extra_rows_counted_)
        return;
    // extra_rows_[i] is the sum of the further rows of the kept lines before index i. The last
    // element holds the total.
    extra_rows_.assign(1, 0);
    extra_rows_.reserve(long_lines_.size() + 1);
    for (const LongLine& kept : long_lines_)
        extra_rows_.push_back(extra_rows_.back() + static_cast<std::size_t>(kept.rows.count() - 1));
    extra_rows_counted_ = true;
}

std::size_t RowLayout::unit_of(RowPos row) const {
    count_extra_rows();
    const auto kept = std::lower_bound(
        long_lines_.begin(), long_lines_.end(), row.line,
        [](const LongLine& line, std::size_t number) { return line.line < number; });
    const auto index = static_cast<std::size_t>(kept - long_lines_.begin());
    std::size_t unit = row.line + extra_rows_[index];
    // A line that is not kept counts as one unit, whatever its rows, so `row.row` only counts for
    // a kept line.
    if (kept != long_lines_.end() && kept->line == row.line)
        unit += static_cast<std::size_t>(row.row);
    return unit;
}

std::size_t RowLayout::unit_count() const {
    count_extra_rows();
    return line_count_ + extra_rows_.back();
}

RowPos RowLayout::row_at_unit(std::size_t unit) const {
    count_extra_rows();
    // The last kept line whose first row's unit is at or before `unit`.
    std::size_t low = 0;
    std::size_t high = long_lines_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        // A kept line's first unit is its number plus the further rows of the kept lines before
        // it.
        if (long_lines_[mid].line + extra_rows_[mid] <= unit)
            low = mid + 1;
        else
            high = mid;
    }
    std::size_t line = unit;
    if (low > 0) {
        const LongLine& kept = long_lines_[low - 1];
        const std::size_t first_unit = kept.line + extra_rows_[low - 1];
        // The unit falls inside this kept line's rows.
        if (unit - first_unit < static_cast<std::size_t>(kept.rows.count()))
            return {kept.line, static_cast<int>(unit - first_unit)};
        line = unit - extra_rows_[low];
    }
    // Units past the end fall on the last line.
    return {std::min(line, line_count_ - 1), 0};
}

}  // namespace zerlith::edit_box
