/*
 * Keeps the undo and redo stacks of edits. record pushes onto the undo stack and empties the redo
 * stack. take_undo and take_redo move the newest edit from one stack to the other and end any
 * typing run, so a character typed next starts a new entry.
 */
#include "shell/edit_box/edit_box_history.h"

#include <utility>

namespace zerlith::edit_box {

namespace {

// The last edit of `from`, moved to the end of `to`; nothing when `from` is empty.
std::optional<Edit> move_last(std::vector<Edit>& from, std::vector<Edit>& to) {
    if (from.empty())
        return std::nullopt;
    Edit edit = std::move(from.back());
    from.pop_back();
    to.push_back(edit);
    return edit;
}

}  // namespace

void EditHistory::record(Edit edit, bool typing) {
    redo_.clear();
    if (typing && typing_run_ && !undo_.empty() && edit.removed.empty()) {
        Edit& last = undo_.back();
        // Typing joins the entry only where it continues it: an entry at 10 holding 3 bytes takes
        // a character typed at 13.
        if (last.pos + last.inserted.size() == edit.pos) {
            last.inserted += edit.inserted;
            return;
        }
    }
    undo_.push_back(std::move(edit));
    typing_run_ = typing;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
    typing_run_ = false;
}

std::optional<Edit> EditHistory::take_undo() {
    typing_run_ = false;
    return move_last(undo_, redo_);
}

std::optional<Edit> EditHistory::take_redo() {
    typing_run_ = false;
    return move_last(redo_, undo_);
}

}  // namespace zerlith::edit_box
