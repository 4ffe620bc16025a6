/*
 * Passes each queued message to the main window's dialog-key handling first, then translates and
 * dispatches it.
 */
#include "shell/win32/message_loop.h"

namespace zerlith {

void dispatch_message(HWND main_window, const MSG& message) {
    // IsDialogMessageW takes a non-const MSG, so the const argument is copied.
    MSG copy = message;
    if (IsWindow(main_window) && IsDialogMessageW(main_window, &copy))
        return;
    TranslateMessage(&copy);
    DispatchMessageW(&copy);
}

int run_message_loop(HWND main_window) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch_message(main_window, message);
    return static_cast<int>(message.wParam);
}

}  // namespace zerlith
