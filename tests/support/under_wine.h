#pragma once
// Whether a Windows test runs under Wine, for the few cases where Wine's own libraries
// differ from Windows': such a case is skipped there, with the reason, and runs on Windows.

#include <windows.h>

namespace zerlith::testing {

inline bool under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace zerlith::testing

// Skips the rest of a test under Wine, naming Wine's difference.
#define ZERLITH_SKIP_UNDER_WINE(reason)                                 \
    do {                                                                \
        if (::zerlith::testing::under_wine())                           \
            GTEST_SKIP() << "a known difference of Wine: " << (reason); \
    } while (false)
