#pragma once
// 气球提示框: one balloon tooltip control of comctl32 (version 6, through the program's
// manifest) holding the window's tips, each bound to a whole control. A tip shows after the
// pointer has rested 600 ms on its control, whether it came from outside or from another
// control's tip, and goes after 3000 ms.

#include <windows.h>

#include "lookups/text.h"

namespace zerlith {

inline constexpr UINT kTipShowDelayMs = 600;
inline constexpr UINT kTipShownMs = 3000;

class BalloonTooltip {
  public:
    explicit BalloonTooltip(HWND owner);
    ~BalloonTooltip();
    BalloonTooltip(const BalloonTooltip&) = delete;
    BalloonTooltip& operator=(const BalloonTooltip&) = delete;

    // A tip for the whole control; a second tip for it replaces the first. Icon -1 is none
    // (the only one the system passes). False when the tip could not be added.
    bool add_tip(HWND control, const Text& tip, int icon);

    HWND window() const { return tooltip_; }
    // The tip bound to `control`, for tests; empty when there is none.
    std::wstring tip_of(HWND control) const;

  private:
    bool add_tool(HWND tool, const std::wstring& text);

    HWND owner_;
    HWND tooltip_;
};

}  // namespace zerlith
