#include "lookups/wininet_deadline.h"

namespace zerlith {

RequestDeadline::RequestDeadline(HINTERNET request, Clock::time_point until)
    : request_(request), watch_([this, until] { watch(until); }) {}

RequestDeadline::~RequestDeadline() {
    {
        const std::lock_guard lock(mutex_);
        request_over_ = true;
    }
    ended_.notify_one();
    watch_.join();
    if (!closed_)
        InternetCloseHandle(request_);
}

bool RequestDeadline::enter() {
    const std::lock_guard lock(mutex_);
    return !closed_;
}

// The handle is closed under the lock that enter() takes, so no call starts on a closed
// handle once enter() has seen it closed. A call that passed enter() just before the close
// meets a handle WinINet has closed, and fails as a call cut off by it does.
void RequestDeadline::watch(Clock::time_point until) {
    std::unique_lock lock(mutex_);
    if (ended_.wait_until(lock, until, [this] { return request_over_; }))
        return;
    closed_ = true;
    InternetCloseHandle(request_);
}

}  // namespace zerlith
