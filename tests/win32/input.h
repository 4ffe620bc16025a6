#pragma once
// The user's keys and clicks as they reach the Win32 window, for window tests under Wine: each
// message is posted to the window that would receive it (the focus for keys; the window that
// holds the mouse capture, if any, else the window under the pointer for clicks) and taken
// from the queue through the program's own message loop step, so that the dialog keys (Tab,
// Return, Escape) act as they do in the program.

#include <windows.h>

#include "shell/win32/message_loop.h"

namespace zerlith::testing {

// Runs the queued messages through the program's loop step until none is left.
inline void run_queued(HWND main_window) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        dispatch_message(main_window, message);
}

// A key pressed and released where the keyboard focus is.
inline void press_key(HWND main_window, UINT key) {
    const auto scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    PostMessageW(GetFocus(), WM_KEYDOWN, key, 1 | (scan << 16));
    run_queued(main_window);
    PostMessageW(GetFocus(), WM_KEYUP, key, 1 | (scan << 16) | (LPARAM{3} << 30));
    run_queued(main_window);
}

// The left button going down or up at `point` of `over`'s client area, the window under the
// pointer; a window holding the capture takes it instead, in its own client coordinates.
inline void mouse_button(HWND main_window, UINT message, HWND over, POINT point) {
    HWND target = over;
    if (HWND captured = GetCapture(); captured != nullptr) {
        MapWindowPoints(over, captured, &point, 1);
        target = captured;
    }
    const WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
    PostMessageW(target, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    PostMessageW(target, message, keys, MAKELPARAM(point.x, point.y));
    run_queued(main_window);
}

inline POINT centre_of(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
}

inline void click(HWND main_window, HWND over, POINT point) {
    mouse_button(main_window, WM_LBUTTONDOWN, over, point);
    mouse_button(main_window, WM_LBUTTONUP, over, point);
}

}  // namespace zerlith::testing
