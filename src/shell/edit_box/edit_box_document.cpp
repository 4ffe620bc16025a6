/*
 * Keeps an edit box's bytes, line index, caret, anchor, undo history and change number in step
 * with each other. Every byte change after set_text goes through append or replace, each of which
 * first makes room, then numbers the change, then changes the bytes, and then tells the line index
 * the same position, removed count and inserted count. A user's edit is entered into the history
 * before its bytes are replaced. Undo and redo take an Edit from the history and replay it through
 * apply.
 */
#include "shell/edit_box/edit_box_document.h"

#include <algorithm>
#include <utility>

namespace zerlith::edit_box {

std::string_view Document::line_bytes(std::size_t line) const {
    const std::size_t start = lines_.line_start(bytes_, line);
    return std::string_view(bytes_).substr(start, lines_.line_end(bytes_, line) - start);
}

Text Document::selected_text() const {
    const auto [start, end] = std::minmax(anchor_, caret_);
    return bytes_.substr(start, end - start);
}

void Document::set_text(Text text) {
    count_change(false);  // a whole new text, even one that begins with the old
    bytes_ = std::move(text);
    lines_.rebuild(bytes_);
    history_.clear();
    caret_ = anchor_ = 0;
}

void Document::append(std::string_view text) {
    // The old size is kept as the point where the new bytes start, which the line index is told.
    const std::size_t end = bytes_.size();
    make_room_for(text.size());
    // Counted before the bytes grow, so appended_at is the old size, where the appended bytes
    // begin.
    count_change(true);
    bytes_.append(text);
    lines_.update(bytes_, end, 0, text.size());
    caret_ = anchor_ = bytes_.size();
    // Ends the typing run, so characters typed after the appended bytes start their own undo step.
    history_.end_typing_run();
}

void Document::set_selection(std::size_t anchor, std::size_t caret) {
    // Offsets past the end are clamped: an anchor of 50 in a 10-byte text becomes 10.
    anchor_ = std::min(anchor, bytes_.size());
    caret_ = std::min(caret, bytes_.size());
    history_.end_typing_run();
}

void Document::move_caret(std::size_t pos, bool keep_anchor) {
    set_selection(keep_anchor ? anchor_ : pos, pos);
}

bool Document::edit(std::size_t pos, std::size_t removed, std::string_view inserted, bool typing) {
    if (removed == 0 && inserted.empty())
        return false;
    // Recorded before the replace, because the removed bytes are copied out of bytes_ while they
    // are still there.
    history_.record({pos, bytes_.substr(pos, removed), Text(inserted)}, typing);
    replace(pos, removed, inserted);
    caret_ = anchor_ = pos + inserted.size();
    return true;
}

bool Document::replace_selection(std::string_view inserted, bool typing) {
    const auto [start, end] = std::minmax(anchor_, caret_);
    return edit(start, end - start, inserted, typing);
}

std::optional<Edit> Document::undo() {
    return apply(history_.take_undo(), true);
}

std::optional<Edit> Document::redo() {
    return apply(history_.take_redo(), false);
}

std::optional<Edit> Document::apply(std::optional<Edit> taken, bool backwards) {
    if (!taken)
        return std::nullopt;
    // An undo turns the edit around: an edit at 5 that put "xyz" in place of "ab" is undone by
    // removing "xyz" at 5 and putting "ab" back.
    Edit made = backwards ? Edit{taken->pos, std::move(taken->inserted), std::move(taken->removed)}
                          : std::move(*taken);
    // The bytes at pos must still be exactly the ones about to be removed; otherwise nothing is
    // replaced.
    if (bytes_.compare(made.pos, made.removed.size(), made.removed) != 0) {
        history_.clear();  // cannot happen while only the document changes its bytes
        return std::nullopt;
    }
    replace(made.pos, made.removed.size(), made.inserted);
    caret_ = anchor_ = made.pos + made.inserted.size();
    return made;
}

void Document::make_room_for(std::size_t added) {
    const std::size_t needed = bytes_.size() + added;
    if (needed <= bytes_.capacity())
        return;
    // A string of its own, since the standard string's own growth doubles at the least.
    Text grown;
    // The new buffer holds the needed size plus room_to_grow of the current size; the old bytes
    // are copied in and the new string moved over them.
    grown.reserve(needed + room_to_grow(bytes_.size()));
    grown.append(bytes_);
    bytes_ = std::move(grown);
}

void Document::replace(std::size_t pos, std::size_t removed, std::string_view inserted) {
    // Only net growth asks for room; a replace that shrinks or keeps the size needs none.
    make_room_for(inserted.size() > removed ? inserted.size() - removed : 0);
    // Counted before the bytes change, so an insertion at the old end with nothing removed gets
    // appended_at equal to pos.
    count_change(pos == bytes_.size() && removed == 0);
    bytes_.replace(pos, removed, inserted.data(), inserted.size());
    lines_.update(bytes_, pos, removed, inserted.size());
}

void Document::count_change(bool appended) {
    last_change_.number += 1;
    last_change_.appended_at = appended ? std::optional(bytes_.size()) : std::nullopt;
}

}  // namespace zerlith::edit_box
