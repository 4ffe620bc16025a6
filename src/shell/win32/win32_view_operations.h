#pragma once
// The view operations over the Win32 controls. An operation called on a worker is carried
// over to the user-interface thread (UiThread) and the worker waits for it; after the
// hand-over is closed at shutdown a worker that calls one is parked until the process ends,
// so it never touches a window that is gone. Message boxes are shown on the calling thread.

#include <windows.h>

#include "shell/view/view_operations.h"

namespace zerlith {

class BalloonTooltip;
class ControlRegistry;
class UiThread;

class Win32ViewOperations final : public ViewOperations {
  public:
    // `window`, the main window, owns what the operations put on the clipboard.
    Win32ViewOperations(UiThread& ui, HWND window, const ControlRegistry& controls,
                        BalloonTooltip& tips);

    Text read_control_text(Control control) override;
    void set_control_text(Control control, Text text) override;
    void append_to_edit_box(Control box, const Text& text) override;
    int show_message_box(const Text& text, int style, const Text& title) override;
    bool set_clipboard_text(const Text& text) override;
    bool add_tooltip(Control control, const Text& tip, int icon) override;
    void open_web_page(const Text& url) override;

  private:
    template <typename Operation>
    auto on_ui_thread(Operation&& operation);

    UiThread& ui_;
    HWND window_;
    const ControlRegistry& controls_;
    BalloonTooltip& tips_;
};

}  // namespace zerlith
