#include "shell/win32/ui_thread.h"

namespace zerlith {

namespace {

constexpr wchar_t kClassName[] = L"ZerlithUiThread";
constexpr UINT kRunOperation = WM_APP + 1;
constexpr LRESULT kRan = 1;
constexpr LRESULT kNotRun = 0;

void register_class() {
    static const bool registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = kClassName;
        return RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
}

}  // namespace

UiThread::UiThread() : thread_id_(GetCurrentThreadId()) {
    register_class();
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

bool UiThread::is_current() const {
    return GetCurrentThreadId() == thread_id_;
}

bool UiThread::run(const std::function<void()>& operation) {
    if (is_current()) {
        operation();
        return true;
    }
    if (closed_.load())
        return false;
    // The operation stays on this worker's stack: SendMessage returns only once it has run
    // or been refused.
    const LRESULT result =
        SendMessageW(window_, kRunOperation, 0, reinterpret_cast<LPARAM>(&operation));
    return result == kRan;
}

void UiThread::close() {
    closed_.store(true);
}

LRESULT CALLBACK UiThread::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kRunOperation)
        return DefWindowProcW(window, message, wparam, lparam);
    auto* self = reinterpret_cast<UiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->closed_.load())
        return kNotRun;
    (*reinterpret_cast<const std::function<void()>*>(lparam))();
    return kRan;
}

}  // namespace zerlith
