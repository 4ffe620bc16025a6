#pragma once
// Carries operations from any thread over to the user-interface thread: the bookkeeping both
// toolkits share, each toolkit adding only how the user-interface thread is woken.
//
// A worker hands an operation over and waits until the user-interface thread has run it,
// with every handler it raises there. The hand-over is a queue guarded by a std::mutex; a
// worker that queues an operation while no wake-up is pending asks the toolkit for one
// (post_wake_up), and the user-interface thread, woken, drains the queue. A wake-up runs only
// what was queued when it came, one operation at a time, so the thread's other events get
// their turn however busy the workers are, and an operation that enters a nested event loop
// (a modal message box) lets the operations queued behind it run there. Completion is
// reported back through a std::promise, so every hand-over is visible to the thread
// sanitizer.
//
// Shutdown: close() stops the hand-over for good. Operations still waiting are dropped and
// their workers are told so; every later call from a worker returns false at once without
// running anything. Whoever calls run() from a worker decides what a worker does after that
// (the view operations park it until the process ends), so nothing ever waits for a worker
// and no worker touches the window after it is gone.

#include <concepts>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace zerlith {

class UiThreadHandOver {
  public:
    UiThreadHandOver(const UiThreadHandOver&) = delete;
    UiThreadHandOver& operator=(const UiThreadHandOver&) = delete;

    // Whether the calling thread is the user-interface thread.
    bool is_current() const;

    // Runs the operation on the user-interface thread and returns once it has run. On the
    // user-interface thread it runs at once, nested in the caller, closed or not. From a
    // worker after close(), or when close() drops it, it never runs and false is returned.
    // The operation must not throw.
    bool run(std::function<void()> operation);

    // Like run(), for an operation with a result: nullopt when it did not run.
    template <std::invocable Operation>
    requires(!std::is_void_v<std::invoke_result_t<Operation&>>)
        std::optional<std::invoke_result_t<Operation&>> call(Operation&& operation) {
        std::optional<std::invoke_result_t<Operation&>> result;
        // The result is written on the user-interface thread before the promise is set and
        // read here after the future is ready, so the promise orders the two.
        run([&] { result.emplace(operation()); });
        return result;
    }

    // Stops the hand-over; see the header comment. Called on the user-interface thread.
    void close();

    // The workers' operations queued and not yet run or dropped.
    std::size_t waiting() const;

  protected:
    // The thread that constructs the object is the user-interface thread.
    UiThreadHandOver();
    // A toolkit's destructor calls close() first, so that no worker wakes a part of it that
    // is gone.
    ~UiThreadHandOver();

    // The toolkit's part: asks the user-interface thread to call drain() soon, also from a
    // nested event loop, without waiting for it. Called by a worker under the hand-over's
    // lock, once until that drain() begins, and never once close() has returned.
    virtual void post_wake_up() = 0;

    // Runs the operations queued when it begins, one at a time. User-interface thread only.
    void drain();

  private:
    struct Pending {
        std::function<void()> operation;
        std::promise<bool> ran;
    };

    const std::thread::id ui_thread_;
    mutable std::mutex mutex_;
    std::deque<Pending> queue_;
    bool wake_up_posted_ = false;  // a drain() is asked for and has not begun
    bool closed_ = false;
};

}  // namespace zerlith
