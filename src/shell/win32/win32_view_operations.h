#pragma once
// The view operations over the Win32 controls: what Win32 does to each control, on the
// user-interface thread. The hand-over, the order of the checks around it and the parking of
// workers after shutdown are shell/view/handed_over_view_operations.h. Message boxes are
// shown on the calling thread.

#include <windows.h>

#include "shell/view/handed_over_view_operations.h"

namespace zerlith {

class BalloonTooltip;
class ControlRegistry;
class UiThread;

class Win32ViewOperations final : public HandedOverViewOperations {
  public:
    // `window`, the main window, owns what the operations put on the clipboard.
    Win32ViewOperations(UiThread& ui, HWND window, const ControlRegistry& controls,
                        BalloonTooltip& tips);

  private:
    Text read_text_here(Control control) override;
    void set_text_here(Control control, Text text) override;
    void append_here(Control box, const Text& text) override;
    bool set_clipboard_text_here(const Text& text) override;
    bool add_tooltip_here(Control control, const Text& tip, int icon) override;

    HWND window_;
    const ControlRegistry& controls_;
    BalloonTooltip& tips_;
};

}  // namespace zerlith
