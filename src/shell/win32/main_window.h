#pragma once
// The main window, built hidden from the window model. Building raises no event; events go
// live with make_events_live(), after which the window proc hands the model's events to
// their handlers: the window's own (the status message of 域名编辑框, the copy on
// double-click, the runs' buttons) and those the program gives (the saves on change, the
// pick of a delay, the end).

#include <windows.h>

#include <functional>
#include <memory>

#include "shell/view/persisted_state.h"
#include "shell/view/text_change.h"
#include "shell/view/view_operations.h"

namespace zerlith {

class BalloonTooltip;
class UiThread;

struct WindowEventHandlers {
    // The text-changed event of pr编辑框, 多行编辑框 or 多行域名编辑框, with the box's bytes
    // and what its last change did (an append or not).
    std::function<void(Control box, const Text& text, const TextChange& change)> box_changed;
    // An item of 延时组合框 picked; the box's text is then the pick.
    std::function<void()> delay_picked;
    // The window will be destroyed.
    std::function<void()> destroyed;
};

class MainWindow {
  public:
    // Builds the hidden window; built() tells whether the toolkit made it. `ui` and `state`
    // must outlive the window and every run it starts; without a state 多行按钮 does nothing.
    MainWindow(UiThread& ui, PersistedState* state);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    bool built() const { return window_ != nullptr && all_controls_built_; }
    HWND window() const { return window_; }
    HWND control(Control control) const;
    ViewOperations& view();
    BalloonTooltip& tips();

    void set_handlers(WindowEventHandlers handlers);
    void make_events_live() { live_ = true; }
    // Shows the window centred on the screen and gives 域名编辑框 the focus.
    void show_centred();

  private:
    struct Parts;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK container_procedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam, UINT_PTR id, DWORD_PTR data);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    // A control's WM_COMMAND, WM_CTLCOLOR* or WM_SETCURSOR: true, with `result` set, when
    // handled here.
    bool handle_control_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    // Builds the controls in their stacking order; sets focus_ to the first.
    void build_controls();
    void on_command(Control control, WORD code);

    std::shared_ptr<Parts> parts_;
    PersistedState* state_;
    HWND window_ = nullptr;
    HWND focus_ = nullptr;
    bool all_controls_built_ = false;
    bool live_ = false;
    WindowEventHandlers handlers_;
};

}  // namespace zerlith
