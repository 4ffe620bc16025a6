#pragma once
// Runs the calling thread's messages until a condition holds, for window tests under Wine.

#include <windows.h>

#include <chrono>
#include <functional>

namespace zerlith::testing {

// Dispatches messages (and the sent messages of other threads) until `done` holds; false
// when it still does not after `limit`, so a broken hand-over fails instead of hanging.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

}  // namespace zerlith::testing
