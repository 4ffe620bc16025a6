#pragma once
// The overall time of one WinINet request, which WinINet has no limit for: a watch closes the
// request's handle once the time is up, which ends a call blocked on it (a head that never
// ends, a body that trickles). One watch thread serves every request of the process: starting
// and joining a thread per request cost more than the rest of a fetch's own steps under Wine.

#include <chrono>

namespace zerlith {

class RequestDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    // Takes the request handle over: it is closed by the watch at `until`, or by the
    // destructor if the request ends before. Throws std::system_error when the watch thread
    // of the process could not be started (the handle is then still the caller's).
    // `request` is a WinINet HINTERNET (a void*), so that this header needs no <wininet.h>.
    RequestDeadline(void* request, Clock::time_point until);
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;

    // Runs one call on the request, unless the time is up; false then, and when the call
    // fails (also when the watch closes the request under it).
    template <class Call>
    bool call(Call&& on_request) {
        return enter() && on_request();
    }

    // The watch's record of one request.
    struct Watched {
        void* request;  // the HINTERNET
        Clock::time_point until;
        bool closed = false;
    };

  private:
    bool enter();

    Watched watched_;
};

}  // namespace zerlith
