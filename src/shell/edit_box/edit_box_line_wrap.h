#pragma once
// How one logical line of the edit box wraps into rows at the box's width, without a window:
// the widths of the characters come through `CharWidths`, which the window measures with its
// font and a test gives from a table.
//
// A row breaks after the last blank (or tab) that fits, or before the first character that
// does not fit when the row has no blank; a row holds at least one character. Each row keeps
// the offset of the character whose width made it break (where its start was decided), so an
// edit keeps every row decided by the bytes before it and wraps again from there, and stops as
// soon as a row starts where an old one did in the unchanged bytes after the edit: typing into
// a line of megabytes costs a few rows, not the line.

#include <cstddef>
#include <string_view>
#include <vector>

namespace zerlith::edit_box {

class CharWidths {
  public:
    virtual ~CharWidths() = default;
    // The advance of the character on the screen, in pixels.
    virtual int width(char16_t code) = 0;
};

// An edit of a line's bytes: `removed` bytes at `at` replaced by `inserted` bytes. With
// `tail_kept` the bytes after it are the line's old ones; otherwise the line was cut or
// joined there and everything after `at` is new.
struct LineEdit {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    bool tail_kept = true;
};

class LineRows {
  public:
    // `bytes`: the line without its line break; `width`: the pixels a row holds.
    LineRows(std::string_view bytes, int width, CharWidths& widths);

    // Brings the rows up to date with `bytes`, the line after `edit`, wrapped as before.
    void rewrap(std::string_view bytes, const LineEdit& edit, int width, CharWidths& widths);

    int count() const { return static_cast<int>(rows_.size()); }
    // The byte offsets within the line where `row` starts and ends.
    std::size_t start(int row) const { return rows_[static_cast<std::size_t>(row)].start; }
    std::size_t end(int row) const;
    // The row that shows the caret standing before the byte at `offset`.
    int row_of(std::size_t offset) const;
    // The line's bytes, without its line break.
    std::size_t length() const { return length_; }

  private:
    struct Row {
        std::size_t start;
        std::size_t decided_at;  // the character that broke the row before; 0 for the first
    };
    template <typename OnRow>
    static void wrap(std::string_view bytes, std::size_t from, int width, CharWidths& widths,
                     OnRow on_row);

    std::vector<Row> rows_;
    std::size_t length_ = 0;
};

// The pixels from `from` to `to` within the line.
int width_between(std::string_view bytes, std::size_t from, std::size_t to, CharWidths& widths);

}  // namespace zerlith::edit_box
