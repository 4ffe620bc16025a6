#include "shell/win32/ui_thread.h"

#include "shell/win32/window_class.h"

namespace zerlith {

namespace {

constexpr wchar_t kClassName[] = L"ZerlithUiThread";
constexpr UINT kDrain = WM_APP + 1;

}  // namespace

UiThread::UiThread() {
    static const bool registered = register_window_class(kClassName);
    (void)registered;
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UiThread::procedure));
}

UiThread::~UiThread() {
    close();
    if (window_ != nullptr)
        DestroyWindow(window_);
}

void UiThread::post_wake_up() {
    // Delivered as a sent message, ahead of posted ones and input, as soon as the
    // user-interface thread looks for messages; a wake-up that finds the window destroyed is
    // dropped, and none is asked for after close().
    SendNotifyMessageW(window_, kDrain, 0, 0);
}

LRESULT CALLBACK UiThread::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kDrain)
        return DefWindowProcW(window, message, wparam, lparam);
    if (auto* self = reinterpret_cast<UiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        self->drain();
    return 0;
}

}  // namespace zerlith
