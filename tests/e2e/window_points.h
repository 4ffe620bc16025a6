#pragma once
// Where a user clicks the controls: the middle of each, in the main window's client area.
// A control inside a group box is placed relative to that group box.

#include "e2e/running_program.h"

namespace zerlith::e2e {

// 域名编辑框 at (51, 8), 130 x 22.
inline constexpr ClientPoint kDomainBox{51 + 65, 8 + 11};
// pr按钮 at (7, 40), 174 x 32.
inline constexpr ClientPoint kPrButton{7 + 87, 40 + 16};
// 多行域名编辑框 at (5, 8), 175 x 312, in 分组框3 at (183, 0).
inline constexpr ClientPoint kDomainListBox{183 + 5 + 87, 0 + 8 + 156};
// 多行按钮 at (3, 351), 179 x 30, in 分组框3 at (183, 0).
inline constexpr ClientPoint kBatchButton{183 + 3 + 89, 0 + 351 + 15};

}  // namespace zerlith::e2e
