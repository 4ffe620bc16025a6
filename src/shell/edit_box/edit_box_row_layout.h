#pragma once
// The rows of a whole edit box document at the box's width, without a window: which rows a
// line wraps into, where a position stands in them and how wide the text before it is, walking
// rows up and down, and the scroll bar's units.
//
// Lines of more than `kLongLineBytes` bytes keep their rows (`LineRows`), laid out when the
// text is set and updated edit by edit from the bytes around the edit; shorter lines are laid
// out when asked for, which costs less than keeping them. The scroll bar counts a kept line's
// rows and one unit for any other line, so the thumb moves along a long wrapped line while a
// history of short lines needs no layout to be scrolled.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/edit_box/edit_box_document.h"
#include "shell/edit_box/edit_box_line_wrap.h"
#include "shell/edit_box/edit_box_row_pos.h"

namespace zerlith::edit_box {

class RowLayout {
  public:
    // Lines longer than this keep their rows.
    static constexpr std::size_t kLongLineBytes = 256;

    // Lays out `document`, which must outlive the layout, as it is now, at `width` pixels.
    RowLayout(const Document& document, CharWidths& widths, int width = 1);

    // The width rows wrap at; another width lays every kept line out anew.
    void set_width(int width);
    int width() const { return width_; }
    // After the document's whole text was set.
    void reset();
    // After the document replaced `removed` bytes at `pos` by `inserted` bytes: an edit, an
    // undo or redo, an append.
    void update(std::size_t pos, std::size_t removed, std::size_t inserted);

    // A line's own bytes, without its line break.
    std::string_view line_bytes(std::size_t line) const;
    int rows_of(std::size_t line) const;
    // The bytes of a row, as offsets within its line: [first, second).
    std::pair<std::size_t, std::size_t> row_span(RowPos row) const;
    // The row that shows the caret at `pos`.
    RowPos row_of_position(std::size_t pos) const;
    // The pixels from the start of its row to `pos`.
    int x_of_position(std::size_t pos) const;
    // The position nearest `x` pixels into `row`; a wrapped row's last place is before its
    // last character, which the next row's start shows.
    std::size_t position_in_row(RowPos row, int x) const;
    // `count` rows up or down, stopping at the first or the last row.
    RowPos rows_before(RowPos from, int count) const;
    RowPos rows_after(RowPos from, int count) const;

    // The scroll bar: the unit of a row at the top, the units of the whole text, and the row a
    // unit stands for (the first row of a line that is not kept).
    std::size_t unit_of(RowPos row) const;
    std::size_t unit_count() const;
    RowPos row_at_unit(std::size_t unit) const;

    // The lines that keep their rows, for tests and measurements.
    std::size_t kept_line_count() const { return long_lines_.size(); }

  private:
    struct LongLine {
        std::size_t line;
        LineRows rows;
    };
    class Rows;

    const LongLine* long_line(std::size_t line) const;
    // The line that holds `pos` and its start; the caret's is asked for several times a key.
    struct Located {
        std::size_t pos;
        std::size_t line;
        std::size_t start;
    };
    const Located& locate(std::size_t pos) const;
    // Lays out and keeps the long lines from `line`, which starts at `start`, to the line that
    // ends at or after `until`.
    std::vector<LongLine> lay_out_long_lines(std::size_t line, std::size_t start,
                                             std::size_t until) const;
    void count_extra_rows() const;

    const Document& document_;
    CharWidths& widths_;
    int width_;
    std::size_t line_count_ = 1;        // the document's lines the layout was brought up to
    std::vector<LongLine> long_lines_;  // by line
    // extra_rows_[i]: the rows beyond one a line of the kept lines before the i-th has.
    mutable std::vector<std::size_t> extra_rows_;
    mutable bool extra_rows_counted_ = false;
    mutable std::optional<Located> located_;  // until the next change
};

}  // namespace zerlith::edit_box
