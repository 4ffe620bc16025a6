/*
 * Drives the Document for the toolkit boxes: each public call changes the document and then calls
 * the toolkit's hooks in a fixed order. The rows are told of the bytes first (text_replaced or
 * bytes_replaced), the preferred x is reset, content_changed keeps the top row within the text and
 * shows the content, the caret is brought into view, and tell_text_changed comes last. The window
 * therefore hears of a change only after the screen has caught up with it. UndoManners choose what
 * an undo selects and when a run of typing starts.
 */
#include "shell/edit_box/edit_box_editor.h"

#include <algorithm>
#include <utility>

namespace zerlith::edit_box {

void Editor::set_text(Text text) {
    document_.set_text(std::move(text));
    text_replaced();
    preferred_x_ = -1;
    top_ = {};
    content_changed();
    tell_text_changed();
}

void Editor::append(const Text& text) {
    const std::size_t end = document_.text().size();
    document_.append(text);
    // The rows are told of an insertion at the old end, with nothing removed.
    bytes_replaced(end, 0, text.size());
    preferred_x_ = -1;
    // appending_ is true only across content_changed and ensure_caret_visible, so their screen
    // work may wait for the next frame; it is false again before the window is told.
    appending_ = true;
    content_changed();
    ensure_caret_visible();
    appending_ = false;
    tell_text_changed();
}

void Editor::set_selection(std::size_t anchor, std::size_t caret) {
    place_selection(anchor, caret);
    redraw();
}

void Editor::undo() {
    if (const auto made = document_.undo()) {
        if (manners_.undo_selects_what_it_puts_back)
            document_.set_selection(made->pos, made->pos + made->inserted.size());
        history_edit_done(*made);
    }
}

void Editor::redo() {
    if (const auto made = document_.redo())
        history_edit_done(*made);
}

void Editor::cut() {
    if (!document_.has_selection())
        return;
    // Copied first, since delete_selection removes the selected bytes.
    copy();
    delete_selection();
}

void Editor::copy() const {
    if (document_.has_selection())
        put_on_clipboard(selected_text());
}

void Editor::paste() {
    // The run is ended first, so a paste never joins the typing before it, even when the clipboard
    // is empty.
    if (manners_.typing_runs_start_at_a_bare_caret)
        document_.end_typing_run();
    if (const std::optional<Text> pasted = text_on_clipboard())
        replace_selection(*pasted, false);
}

void Editor::select_all() {
    set_selection(0, document_.text().size());
}

void Editor::delete_selection() {
    if (manners_.typing_runs_start_at_a_bare_caret)
        document_.end_typing_run();
    replace_selection({}, false);
}

void Editor::user_edit(std::size_t pos, std::size_t removed, std::string_view inserted,
                       bool typing) {
    // An edit that neither removes nor inserts changes nothing, so no hook runs and no change is
    // told.
    if (!document_.edit(pos, removed, inserted, typing))
        return;
    bytes_replaced(pos, removed, inserted.size());
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    show_moved_caret();
    tell_text_changed();
}

void Editor::replace_selection(std::string_view inserted, bool typing) {
    const std::size_t start = document_.selection_start();
    const std::size_t end = document_.selection_end();
    // Under the bare-caret manner, typing over a selection is passed on as not typing, so it stays
    // its own undo step instead of joining a run.
    const bool starts_run = typing && (start == end || !manners_.typing_runs_start_at_a_bare_caret);
    user_edit(start, end - start, inserted, starts_run);
}

void Editor::move_caret(std::size_t pos, bool keep_anchor) {
    document_.move_caret(pos, keep_anchor);
    ensure_caret_visible();
    show_moved_caret();
}

void Editor::select_span(std::size_t anchor, std::size_t caret) {
    place_selection(anchor, caret);
    show_moved_caret();
}

void Editor::place_selection(std::size_t anchor, std::size_t caret) {
    document_.set_selection(anchor, caret);
    preferred_x_ = -1;
    ensure_caret_visible();
}

void Editor::content_changed() {
    const std::size_t last_line = document_.lines().line_count() - 1;
    // The edit may have removed the line the top row pointed into; the top then moves to the last
    // line's first row.
    if (top_.line > last_line)
        top_ = {last_line, 0};
    // rows_of gives at least one, so the row is clamped to between 0 and that line's last row.
    top_.row = std::min(top_.row, rows_of(top_.line) - 1);
    show_changed_content();
}

void Editor::history_edit_done(const Edit& made) {
    // The same order as a user's edit, but show_moved_caret is not called.
    bytes_replaced(made.pos, made.removed.size(), made.inserted.size());
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    tell_text_changed();
}

}  // namespace zerlith::edit_box
