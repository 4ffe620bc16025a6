#pragma once
// The window handle of every control of the window model, by its name.

#include <windows.h>

#include <array>
#include <cstddef>

#include "shell/view/view_operations.h"

namespace zerlith {

inline constexpr std::size_t kControlCount = 17;
// Control ids are the model's names counted from here, so WM_COMMAND names its control.
inline constexpr int kFirstControlId = 100;

inline int control_id(Control control) {
    return kFirstControlId + static_cast<int>(control);
}

class ControlRegistry {
  public:
    void add(Control control, HWND window) { windows_[static_cast<std::size_t>(control)] = window; }
    HWND find(Control control) const { return windows_[static_cast<std::size_t>(control)]; }

  private:
    std::array<HWND, kControlCount> windows_{};
};

}  // namespace zerlith
