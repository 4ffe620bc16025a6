#pragma once
// The public face of the multi-line GBK edit box and the bookkeeping behind it, the same for
// the Qt and the Win32 box: setting and taking the text, appends, the change told once for
// every change, the selection, undo and redo, and what cut, copy, paste and delete do to the
// document. Each toolkit's box derives from it and gives only what its toolkit does (the
// hooks below): how rows are laid out and shown, how the caret is shown, how its window hears
// of a change, and its clipboard.

#include <cstddef>
#include <optional>
#include <string_view>

#include "lookups/text.h"
#include "shell/edit_box/edit_box_document.h"
#include "shell/edit_box/edit_box_row_pos.h"
#include "shell/view/text_change.h"

namespace zerlith::edit_box {

// Where the two boxes keep apart in what the user's edits do to the undo.
struct UndoManners {
    // An undo selects the bytes it puts back, as the system's edit control of Windows does;
    // otherwise the caret stands after them.
    bool undo_selects_what_it_puts_back = false;
    // Only typing at a caret, with nothing selected, starts a run of typing that the next
    // characters join, and a paste or a delete ends the run even when it changes nothing.
    bool typing_runs_start_at_a_bare_caret = false;
};

class Editor {
  public:
    virtual ~Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The whole content, exactly the bytes put in and typed.
    const Text& text() const { return document_.text(); }
    // Replaces the whole content, taking the text over; the caret goes to the start and the
    // undo is emptied.
    void set_text(Text text);
    // Adds the bytes at the very end, whatever the caret and the selection, puts the caret
    // after them and brings the end into view (a toolkit may show it at the next frame). Not
    // entered into the undo.
    void append(const Text& text);
    // What the last change did: numbered among the box's changes, and an append or not.
    const TextChange& last_change() const { return document_.last_change(); }

    // The selection as byte offsets; anchor == caret when nothing is selected.
    std::size_t caret_position() const { return document_.caret(); }
    std::size_t anchor_position() const { return document_.anchor(); }
    void set_selection(std::size_t anchor, std::size_t caret);
    Text selected_text() const { return document_.selected_text(); }

    // The first logical line shown at the top (a long line may start above the box).
    std::size_t first_visible_line() const { return top_.line; }
    // True when the last line of the content is shown whole.
    virtual bool is_end_visible() = 0;

    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void select_all();
    void delete_selection();

  protected:
    explicit Editor(UndoManners manners) : manners_(manners) {}

    // The user's replacement of `removed` bytes at `pos` by `inserted`: entered into the undo
    // (a `typing` edit may join the typing before it), shown, and told.
    void user_edit(std::size_t pos, std::size_t removed, std::string_view inserted, bool typing);
    void replace_selection(std::string_view inserted, bool typing);
    // The caret to `pos`, the anchor with it unless `keep_anchor`, brought into view.
    void move_caret(std::size_t pos, bool keep_anchor);
    // Selects [anchor, caret) as a double-click picks a word.
    void select_span(std::size_t anchor, std::size_t caret);
    // The screen catches up with a change of the content: the top row kept within the text.
    void content_changed();

    // What the toolkit does, called by the bookkeeping above.
    //
    // The rows `line` wraps into at the box's width (one at the least).
    virtual int rows_of(std::size_t line) = 0;
    // Shows the content from `top_` after a change (at once, or at the next frame while
    // `appending_`).
    virtual void show_changed_content() = 0;
    // Scrolls so that the caret is in view and puts the caret there.
    virtual void ensure_caret_visible() = 0;
    // The box is drawn again (the selection changed).
    virtual void redraw() = 0;
    // The caret was moved or the content edited by the user; by default the box is redrawn.
    virtual void show_moved_caret() { redraw(); }
    // The box's window and its handlers hear of the change just made, before the call that
    // made it returns.
    virtual void tell_text_changed() = 0;
    virtual void put_on_clipboard(const Text& text) const = 0;
    // The clipboard's text in GBK, or nullopt when there is nothing to paste.
    virtual std::optional<Text> text_on_clipboard() = 0;
    // After the whole text was set, and after `removed` bytes at `pos` were replaced by
    // `inserted` bytes (an edit, an undo or a redo, an append): for a toolkit that keeps rows.
    virtual void text_replaced() {}
    virtual void bytes_replaced(std::size_t /*pos*/, std::size_t /*removed*/,
                                std::size_t /*inserted*/) {}

    Document document_;
    RowPos top_;              // the row shown at the top of the box
    int preferred_x_ = -1;    // kept across up/down moves; -1 when it is to be taken anew
    bool appending_ = false;  // within an append, whose screen may wait for the next frame

  private:
    // The selection set and brought into view, with the next up or down move's x taken anew.
    void place_selection(std::size_t anchor, std::size_t caret);
    // The screen and the window after an undo or a redo that made `made`.
    void history_edit_done(const Edit& made);

    UndoManners manners_;
};

}  // namespace zerlith::edit_box
