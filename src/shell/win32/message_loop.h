#pragma once
// The user-interface thread's message loop: every message of the thread's queue goes first to
// the dialog keys of the main window (Tab and Shift+Tab, the arrows between the controls of a
// group), then to its window.

#include <windows.h>

namespace zerlith {

// Handles one message of the queue as the loop does.
void dispatch_message(HWND main_window, const MSG& message);

// Runs until WM_QUIT; returns its exit code.
int run_message_loop(HWND main_window);

}  // namespace zerlith
