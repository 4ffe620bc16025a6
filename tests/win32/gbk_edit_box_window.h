/*
 * The constructor registers the parent's class, creates the parent, and stores the address of its
 * own BoxNotifications in the parent's user data before creating the box as its child and giving
 * it the focus. From then on the parent's procedure reads that address back on each WM_COMMAND and
 * bumps the counter the notification code names, so the tests read counts straight through seen().
 * The window holds the object's address, so the object stays where it was built; copying is
 * deleted. Destroying the parent also destroys the child box.
 */
#pragma once
// A Win32 multi-line box in a parent window of its own that counts what the box tells it
// (EN_CHANGE and the double-click, through WM_COMMAND), for the box's tests under Wine.

#include <windows.h>

#include "shell/win32/gbk_edit_box.h"

namespace zerlith::testing {

struct BoxNotifications {
    int changes = 0;
    int double_clicks = 0;
};

class GbkEditBoxWindow {
  public:
    GbkEditBoxWindow() {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = parent_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"ZerlithEditBoxTestParent";
        RegisterClassExW(&window_class);  // fails harmlessly when it is already registered
        parent_ =
            CreateWindowExW(0, L"ZerlithEditBoxTestParent", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                            400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Until this call the user data reads as zero and the procedure hands WM_COMMAND to
        // DefWindowProcW uncounted; setting it before the box exists lets every notification the
        // box sends be counted.
        SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen_));
        box_window_ = GbkEditBox::create(parent_, 5, 10, 10, 175, 312);
        box_ = GbkEditBox::of(box_window_);
        ShowWindow(parent_, SW_SHOW);
        SetFocus(box_window_);
    }
    ~GbkEditBoxWindow() { DestroyWindow(parent_); }
    GbkEditBoxWindow(const GbkEditBoxWindow&) = delete;
    GbkEditBoxWindow& operator=(const GbkEditBoxWindow&) = delete;

    HWND box_window() const { return box_window_; }
    GbkEditBox* box() const { return box_; }
    const BoxNotifications& seen() const { return seen_; }

  private:
    static LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
        auto* seen = reinterpret_cast<BoxNotifications*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Once the pointer is set, every WM_COMMAND returns 0 here, counted or not; other codes
        // are dropped rather than passed to DefWindowProcW.
        if (seen != nullptr && message == WM_COMMAND) {
            if (HIWORD(wparam) == EN_CHANGE)
                ++seen->changes;
            else if (HIWORD(wparam) == kGbkEditDoubleClicked)
                ++seen->double_clicks;
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    BoxNotifications seen_;
    HWND parent_ = nullptr;
    HWND box_window_ = nullptr;
    GbkEditBox* box_ = nullptr;
};

}  // namespace zerlith::testing
