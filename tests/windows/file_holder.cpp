// Holds a file open for reading and writing, sharing nothing or reading and writing, until
// its standard input ends: the other program of the share-mode tests. Prints "held" once
// the file is open, "refused" when it cannot be.
//   file_holder nothing|read-write <path>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/wide_text_windows.h"

int main() {
    // The path comes as the system's wide command line, whatever characters it holds.
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3)
        return 2;
    const DWORD sharing =
        std::wstring(arguments[1]) == L"nothing" ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const std::wstring path = zerlith::testing::call_path(zerlith::testing::utf8(arguments[2]));
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::printf("%s\n", file == INVALID_HANDLE_VALUE ? "refused" : "held");
    std::fflush(stdout);
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 0;
}
