#pragma once
// A row of an edit box's screen: a logical line and one of the rows it wraps into.

#include <compare>
#include <cstddef>

namespace zerlith::edit_box {

struct RowPos {
    std::size_t line = 0;
    int row = 0;
    auto operator<=>(const RowPos&) const = default;
};

}  // namespace zerlith::edit_box
