#pragma once
// The processor time the calling thread has used: what a search has cost its worker,
// whatever else the machine is busy with.

#include <chrono>

namespace zerlith {

std::chrono::nanoseconds thread_cpu_time();

}  // namespace zerlith
