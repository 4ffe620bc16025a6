#pragma once
// What one change did to a box's text, as the box itself knows it: the save that follows
// the change writes no more than the change when the change only added bytes at the end.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zerlith {

struct TextChange {
    // The box's count of its changes, this one included: a box's changes are numbered one
    // after the other from 1, so that a save can tell that no change came between the last
    // one saved and this one.
    std::uint64_t number = 0;
    // For a change that only added bytes at the very end: the text's size before it, where
    // the added bytes begin. Unset for any other change (an edit anywhere else, a deletion,
    // a replacement of the whole text, even by a longer one that begins with the old).
    std::optional<std::size_t> appended_at;
};

}  // namespace zerlith
