#pragma once
// The overall time of one WinINet request, which WinINet has no limit for: a watch that
// closes the request's handle once the time is up, which ends a call blocked on it (a head
// that never ends, a body that trickles). Windows only.

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zerlith {

class RequestDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    // Takes the request handle over: it is closed by the watch at `until`, or by the
    // destructor if the request ends before.
    RequestDeadline(HINTERNET request, Clock::time_point until);
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;

    // Runs one call on the request, unless the time is up; false then, and when the call
    // fails (also when the watch closes the request under it).
    template <class Call>
    bool call(Call&& on_request) {
        return enter() && on_request();
    }

  private:
    bool enter();
    void watch(Clock::time_point until);

    HINTERNET request_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool request_over_ = false;
    bool closed_ = false;
    std::thread watch_;
};

}  // namespace zerlith
