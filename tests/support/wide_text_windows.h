#pragma once
// Paths held as UTF-8, as the program holds them on Windows, and their wide forms for the
// wide calls; the arguments of a program as UTF-8: for the Windows tests and the helper
// programs they start.

#include <windows.h>

#include <string>
#include <vector>

namespace zerlith::testing {

inline std::wstring wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

inline std::string utf8(const std::wstring& wide) {
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

// The wide form a call takes: with the "\\?\" prefix past MAX_PATH (the tests' paths are
// full paths without "." or "..").
inline std::wstring call_path(const std::string& path) {
    const std::wstring whole = wide(path);
    return whole.size() < MAX_PATH ? whole : L"\\\\?\\" + whole;
}

// The program's arguments, from the system's wide command line, as UTF-8: whatever characters
// a path among them holds. The program's name comes first.
inline std::vector<std::string> utf8_arguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> utf8_arguments;
    for (int at = 0; arguments != nullptr && at < count; ++at)
        utf8_arguments.push_back(utf8(arguments[at]));
    LocalFree(arguments);
    return utf8_arguments;
}

}  // namespace zerlith::testing
