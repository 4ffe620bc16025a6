#include <windows.h>

#include "lookups/thread_cpu_time.h"

namespace zerlith {

namespace {

// A FILETIME span, in units of 100 nanoseconds.
std::chrono::nanoseconds span(const FILETIME& time) {
    const ULONGLONG units =
        (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return std::chrono::nanoseconds(units * 100);
}

}  // namespace

// The thread's time in user and kernel mode together, as the scheduler counts it (in its
// ticks, about 16 ms on Windows).
std::chrono::nanoseconds thread_cpu_time() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return {};
    return span(kernel) + span(user);
}

}  // namespace zerlith
