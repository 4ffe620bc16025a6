#pragma once
// What a multi-line edit box edits, without its window: the GBK bytes, their line index, the
// caret and the selection's anchor, the undo history and the numbering of the changes. The
// Qt and the Win32 box each keep one and draw it, feed it the user's input and tell their
// window of its changes.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "lookups/text.h"
#include "shell/edit_box/edit_box_history.h"
#include "shell/edit_box/edit_box_line_index.h"
#include "shell/view/text_change.h"

namespace zerlith::edit_box {

class Document {
  public:
    // The whole content, exactly the bytes put in and typed.
    const Text& text() const { return bytes_; }
    const LineIndex& lines() const { return lines_; }
    // A line's own bytes, without its line break.
    std::string_view line_bytes(std::size_t line) const;
    // What the last change did: numbered among the document's changes, and an append or not.
    const TextChange& last_change() const { return last_change_; }

    // The selection as byte offsets; anchor == caret when nothing is selected.
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool has_selection() const { return anchor_ != caret_; }
    std::size_t selection_start() const { return std::min(anchor_, caret_); }
    std::size_t selection_end() const { return std::max(anchor_, caret_); }
    Text selected_text() const;

    bool can_undo() const { return history_.can_undo(); }
    bool can_redo() const { return history_.can_redo(); }

    // Replaces the whole content, taking the text over; the caret goes to the start and the
    // undo is emptied.
    void set_text(Text text);
    // Adds the bytes at the very end, whatever the caret and the selection, and puts the caret
    // after them. Not entered into the undo.
    void append(std::string_view text);
    // Both ends are kept within the text. Ends a run of typing, as every caret move does.
    void set_selection(std::size_t anchor, std::size_t caret);
    // Moves the caret (within the text), the anchor with it unless `keep_anchor`.
    void move_caret(std::size_t pos, bool keep_anchor);
    void end_typing_run() { history_.end_typing_run(); }

    // The user's replacement of `removed` bytes at `pos` by `inserted`, entered into the undo
    // (a `typing` edit joins the typing just before it); the caret goes after the inserted
    // bytes. False, and nothing done, when it neither removes nor inserts.
    bool edit(std::size_t pos, std::size_t removed, std::string_view inserted, bool typing);
    bool replace_selection(std::string_view inserted, bool typing);

    // Takes back the last edit, or does again the last one taken back, putting the caret
    // after the bytes it puts in. Returns that edit as now made (`inserted` the bytes put
    // in), or nullopt when there is none; should the text no longer hold what the edit
    // left, the history is emptied and nothing changes.
    std::optional<Edit> undo();
    std::optional<Edit> redo();

  private:
    // Room for `added` more bytes. The text grows by room_to_grow() at a time, not by
    // doubling: a history of hundreds of MiB in a 32-bit process grows into a new piece only
    // a little larger than itself, beside the old one until it is copied.
    void make_room_for(std::size_t added);
    void replace(std::size_t pos, std::size_t removed, std::string_view inserted);
    // Numbers the change about to be made; `appended` when it only adds bytes at the end.
    void count_change(bool appended);
    std::optional<Edit> apply(std::optional<Edit> taken, bool backwards);

    Text bytes_;
    LineIndex lines_;
    EditHistory history_;
    TextChange last_change_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
};

}  // namespace zerlith::edit_box
