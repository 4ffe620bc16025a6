#pragma once
// What a step key (Up, Down, Page Up, Page Down) does to the closed delay box, alike on both
// windows: each toolkit finds the item the field shows and shows the one picked.

#include <optional>

namespace zerlith {

// The item that a step (-1 up, 1 down) picks from the one the field shows (`shown`, -1 when
// the field's text is no item's): the first item from a text that is none, the next one up
// or down from an item, and none past either end of the `count` items.
constexpr std::optional<int> delay_box_step_target(int shown, int step, int count) {
    const int target = shown < 0 ? 0 : shown + step;
    if (target < 0 || target >= count)
        return std::nullopt;
    return target;
}

}  // namespace zerlith
