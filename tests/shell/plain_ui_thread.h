#pragma once
// A user-interface thread without a window toolkit, for the toolkit-free tests of the shared
// hand-over: the thread that makes it serves the wake-ups in serve_until(), its own event
// loop, which may be entered again from an operation as a toolkit's nested loop is.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "shell/view/ui_thread_hand_over.h"

namespace zerlith::testing {

class PlainUiThread final : public UiThreadHandOver {
  public:
    ~PlainUiThread() { close(); }

    // Drains the hand-over at each wake-up until `done` holds; false when it still does not
    // after `limit`, so a broken hand-over fails instead of hanging.
    bool serve_until(const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            if (take_wake_up(std::chrono::milliseconds(10)))
                drain();
        }
        return true;
    }

    // Serves one wake-up if one is asked for; whether there was one.
    bool serve_once() {
        if (!take_wake_up(std::chrono::milliseconds(0)))
            return false;
        drain();
        return true;
    }

    int wake_ups_asked() const {
        const std::lock_guard lock(mutex_);
        return wake_ups_asked_;
    }

  private:
    void post_wake_up() override {
        const std::lock_guard lock(mutex_);
        ++wake_ups_asked_;
        ++wake_ups_due_;
        woken_.notify_one();
    }

    bool take_wake_up(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        woken_.wait_for(lock, wait, [this] { return wake_ups_due_ > 0; });
        if (wake_ups_due_ == 0)
            return false;
        --wake_ups_due_;
        return true;
    }

    mutable std::mutex mutex_;
    std::condition_variable woken_;
    int wake_ups_due_ = 0;
    int wake_ups_asked_ = 0;
};

}  // namespace zerlith::testing
