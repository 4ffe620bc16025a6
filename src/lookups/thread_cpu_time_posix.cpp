/*
 * Reads the calling thread's CPU-time clock with clock_gettime and returns seconds plus
 * nanoseconds as one count.
 */
#include <time.h>

#include "lookups/thread_cpu_time.h"

namespace zerlith {

std::chrono::nanoseconds thread_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace zerlith
