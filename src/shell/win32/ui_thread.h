#pragma once
// The hand-over to the user-interface thread on Win32 (see shell/view/ui_thread_hand_over.h):
// the thread is woken with a sent message to a message-only window of its own, posted with
// SendNotifyMessage so the worker does not wait in it. The user-interface thread takes sent
// messages ahead of its queue whenever it waits for messages, also inside a modal loop (a
// message box, an open drop-down list), so workers go on while it shows a message box.

#include <windows.h>

#include "shell/view/ui_thread_hand_over.h"

namespace zerlith {

class UiThread final : public UiThreadHandOver {
  public:
    // The thread that constructs the object is the user-interface thread.
    UiThread();
    ~UiThread();

  private:
    void post_wake_up() override;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    HWND window_ = nullptr;
};

}  // namespace zerlith
