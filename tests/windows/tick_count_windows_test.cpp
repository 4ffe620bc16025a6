// The 64-bit tick count that the program gives the static winpthreads in place of
// GetTickCount64, which Windows XP lacks: widening GetTickCount across its wraps, from any
// thread, and Windows' own count where kernel32 has one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "shell/win32/tick_count.h"

namespace zerlith {
namespace {

// One full turn of GetTickCount's 32-bit count.
constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;

// seen is the last widened count, now is a fresh 32-bit reading, and widened is the expected
// result. It is nullopt when the reading counts as older than seen.
struct WideningCase {
    const char* what;
    std::uint64_t seen;
    std::uint32_t now;
    std::optional<std::uint64_t> widened;
};

// Lets gtest name each case by its description.
void PrintTo(const WideningCase& c, std::ostream* out) {
    *out << c.what;
}

// A worked wrap: seen 0xFFFFFF00 and now 0x10. The low bits drop by more than half the range, so
// one wrap is added, giving kWrap + 0x10. A drop of exactly 0x80000000 is still stale, and
// 0x80000001 counts as a wrap.
const WideningCase kWidenings[] = {
    {"the first call", 0, 1234, 1234},
    {"the count went on", 1000, 1500, 1500},
    {"the same count", 1000, 1000, 1000},
    {"the count went on after wraps", 3 * kWrap + 10, 20, 3 * kWrap + 20},
    {"the count wrapped", 0xFFFFFF00u, 0x10, kWrap + 0x10},
    {"the count wrapped again", 2 * kWrap + 0xFFFFFFF0u, 5, 3 * kWrap + 5},
    {"another thread gave a later count", 5000, 4990, std::nullopt},
    {"a later count of another thread after a wrap", kWrap + 7, 3, std::nullopt},
    {"half the range below: a stale count", 0x80000000u, 0, std::nullopt},
    {"more than half the range below: a wrap", 0x80000001u, 0, kWrap},
};

class WidenedTickCount : public ::testing::TestWithParam<WideningCase> {};

TEST_P(WidenedTickCount, CountsTheWrapsOfGetTickCount) {
    // The function is pure, so each case depends only on its seen and now values.
    EXPECT_EQ(widened_tick_count_after(GetParam().seen, GetParam().now), GetParam().widened);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidenedTickCount, ::testing::ValuesIn(kWidenings));

TEST(WidenedTickCountFromThreads, NeverGoesBackAndFollowsGetTickCount) {
    constexpr int kThreads = 4;
    constexpr int kCalls = 20000;
    std::vector<bool> went_back(kThreads, false);
    std::vector<bool> strayed(kThreads, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Starting from 0 lets the first count always pass the went-back check.
            std::uint64_t previous = 0;
            for (int i = 0; i < kCalls; ++i) {
                const std::uint32_t before = GetTickCount();
                const std::uint64_t count = widened_tick_count();
                const std::uint32_t after = GetTickCount();
                if (count < previous)
                    went_back[static_cast<std::size_t>(t)] = true;
                // Between the counts of GetTickCount read around it (the test meets no wrap):
                // a count that another thread gave meanwhile is still one read before `after`.
                const auto low = static_cast<std::uint32_t>(count);
                // A count of kWrap or more would mean a wrap was counted even though the test
                // meets none.
                if (count >= kWrap || low < before || low > after)
                    strayed[static_cast<std::size_t>(t)] = true;
                previous = count;
            }
        });
    }
    // All threads finish before the flags are read.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_FALSE(went_back[static_cast<std::size_t>(t)]) << "thread " << t;
        EXPECT_FALSE(strayed[static_cast<std::size_t>(t)]) << "thread " << t;
    }
}

TEST(TickCount64, IsWindowsOwnCountWhereKernel32HasIt) {
    using Call = ULONGLONG(WINAPI*)();
    // Null where kernel32 lacks the export; the assert then stops the test with its message.
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64");
    ASSERT_NE(found, nullptr) << "Wine's kernel32, like Vista's and later, has GetTickCount64";
    // FARPROC is converted through a plain function pointer type to the real signature.
    const auto windows_count = reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
    const std::uint64_t before = windows_count();
    const std::uint64_t count = tick_count_64();
    const std::uint64_t after = windows_count();
    // The count must fall between two readings of Windows' own count taken around it.
    EXPECT_LE(before, count);
    EXPECT_LE(count, after);
}

}  // namespace
}  // namespace zerlith
