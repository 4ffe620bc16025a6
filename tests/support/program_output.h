#pragma once
// What tests that drive the real program look for in what it leaves behind.

#include <chrono>
#include <string>
#include <thread>

namespace zerlith::testing {

// Whether a sanitizer reported anything in the program's standard error.
inline bool sanitizer_spoke(const std::string& errors) {
    for (const char* mark : {"Sanitizer", "runtime error:", "LeakSanitizer"})
        if (errors.find(mark) != std::string::npos)
            return true;
    return false;
}

// Polls the condition until it holds or the time is up; false when it never held.
template <typename Condition>
bool wait_until(Condition condition,
                std::chrono::milliseconds within = std::chrono::milliseconds(120000)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace zerlith::testing
