#include "shell/win32/tick_count.h"

#include <windows.h>

#include <atomic>

namespace zerlith {

namespace {

using TickCount64Call = ULONGLONG(WINAPI*)();

constexpr std::uint64_t kOneWrap = std::uint64_t{1} << 32;

ULONGLONG WINAPI widened_tick_count_call() {
    return widened_tick_count();
}

TickCount64Call look_up_tick_count_64() {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const FARPROC found = kernel32 ? GetProcAddress(kernel32, "GetTickCount64") : nullptr;
    if (!found)
        return &widened_tick_count_call;
    // Through void(*)(), the one function type every other converts from without a warning.
    return reinterpret_cast<TickCount64Call>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

std::optional<std::uint64_t> widened_tick_count_after(std::uint64_t seen, std::uint32_t now) {
    const auto low = static_cast<std::uint32_t>(seen);
    const std::uint64_t wraps = seen - low;
    if (now >= low)
        return wraps + now;
    if (low - now > 0x80000000u)
        return wraps + kOneWrap + now;
    return std::nullopt;
}

std::uint64_t widened_tick_count() {
    static std::atomic<std::uint64_t> last_given{0};
    std::uint64_t seen = last_given.load();
    for (;;) {
        const std::optional<std::uint64_t> next = widened_tick_count_after(seen, GetTickCount());
        if (!next)
            return seen;
        if (last_given.compare_exchange_weak(seen, *next))
            return *next;
    }
}

std::uint64_t tick_count_64() {
    // No function-local static: its guard takes a lock of winpthreads, which may be what
    // called here. Threads that meet the first call look the function up alike.
    static std::atomic<TickCount64Call> call{nullptr};
    TickCount64Call known = call.load(std::memory_order_acquire);
    if (!known) {
        known = look_up_tick_count_64();
        call.store(known, std::memory_order_release);
    }
    return known();
}

}  // namespace zerlith
