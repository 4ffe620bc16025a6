#pragma once
// The ten tips of the window: which control each of window_texts().tips belongs to.

#include <array>

#include "shell/view/view_operations.h"

namespace zerlith {

// In the order of window_texts().tips.
inline constexpr std::array kTipControls = {
    Control::pr编辑框,       Control::多行编辑框, Control::pr按钮, Control::域名编辑框,
    Control::多行域名编辑框, Control::延时组合框, Control::标签1,  Control::多行按钮,
    Control::简单超文本框1,  Control::状态框,
};

// The tips go up without an icon.
inline constexpr int kTipNoIcon = -1;

}  // namespace zerlith
