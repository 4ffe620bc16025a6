#pragma once
// The logical lines of the edit box's bytes: how many there are, where each starts and which
// line holds a position.
//
// A line ends at CR LF, at a lone CR or at a lone LF. The index does not keep every line's
// start, which for a report history of short lines would cost half as many bytes again as
// the text itself: it keeps a mark (a line's number and start) every few dozen lines or few
// KiB, and finds a line by scanning the text from the mark before it. The index is built
// once for a whole text and then kept up to date edit by edit: an edit rescans only the text
// between the marks around it, so an append costs the appended bytes and a short tail. The
// marks after an edit are shifted lazily (a pending shift for all marks past one, moved along
// as edits come), so typing in the middle of a long text does not rewrite every later mark.

#include <cstddef>
#include <string_view>
#include <vector>

namespace zerlith::edit_box {

class LineIndex {
  public:
    LineIndex() = default;

    // Indexes `text` from scratch.
    void rebuild(std::string_view text);
    // Brings the index up to date after `removed` bytes at `pos` were replaced by `inserted`
    // bytes; `text` is the text after the edit.
    void update(std::string_view text, std::size_t pos, std::size_t removed, std::size_t inserted);

    // Every query takes the text the index was last built or updated for.
    std::size_t line_count() const { return line_count_; }
    std::size_t line_start(std::string_view text, std::size_t line) const;
    // The end of the line's own bytes, before its line break.
    std::size_t line_end(std::string_view text, std::size_t line) const;
    // The line that holds `pos`; a position just after a line break belongs to the next line.
    std::size_t line_of(std::string_view text, std::size_t pos) const;

    // The marks held, for measuring the index's memory.
    std::size_t mark_count() const { return marks_.size(); }

  private:
    struct Mark {
        std::size_t line;
        std::size_t start;
    };

    Mark mark(std::size_t index) const;
    // The last mark at or before `line`.
    std::size_t mark_for_line(std::size_t line) const;
    // The last mark whose start is at or before `pos` (`before` false) or before it (true).
    std::size_t mark_for_position(std::size_t pos, bool before) const;
    // The first mark whose start is after `pos`, or the number of marks.
    std::size_t first_mark_after(std::size_t pos) const;
    void settle_shift_up_to(std::size_t index);

    std::vector<Mark> marks_{{0, 0}};  // marks_[0] is always line 0 at 0
    // Marks past `shifted_after_` hold their line and start minus the pending shifts
    // (modulo 2^64).
    std::size_t shifted_after_ = 0;
    std::size_t pending_lines_ = 0;
    std::size_t pending_bytes_ = 0;
    std::size_t line_count_ = 1;
    // The line found last: the view walks lines one after another, and the next one is
    // found from there rather than from its mark. Only ever a true line start.
    mutable Mark recent_{0, 0};
};

// The position just after the first line break at or after `from`, or npos when there is none.
std::size_t next_line_start(std::string_view text, std::size_t from);

}  // namespace zerlith::edit_box
