#pragma once
// Carries operations from any thread over to the user-interface thread.
//
// A worker hands an operation over with SendMessage to a message-only window of the
// user-interface thread, so it waits until the operation, and every handler the operation
// raises there, has run. The user-interface thread takes sent messages whenever it waits for
// messages, also inside a modal loop (a message box, an open drop-down list), so workers go
// on while it shows a message box.
//
// Shutdown: close() stops the hand-over for good. An operation that reaches the window
// afterwards is not run and its worker is told so (run() returns false); what a worker does
// then is its caller's choice (the view operations park it until the process ends).

#include <windows.h>

#include <atomic>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>

namespace zerlith {

class UiThread {
  public:
    // The thread that constructs the object is the user-interface thread.
    UiThread();
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    bool is_current() const;

    // Runs the operation on the user-interface thread and returns once it has run. On the
    // user-interface thread it runs at once, nested in the caller, closed or not. From a
    // worker after close() it never runs and false is returned. It must not throw.
    bool run(const std::function<void()>& operation);

    template <std::invocable Operation>
    requires(!std::is_void_v<std::invoke_result_t<Operation&>>)
        std::optional<std::invoke_result_t<Operation&>> call(Operation&& operation) {
        std::optional<std::invoke_result_t<Operation&>> result;
        run([&] { result.emplace(operation()); });
        return result;
    }

    // Stops the hand-over; see the header comment. Called on the user-interface thread.
    void close();

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    DWORD thread_id_;
    HWND window_ = nullptr;
    std::atomic<bool> closed_{false};
};

}  // namespace zerlith
