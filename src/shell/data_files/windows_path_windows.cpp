/*
 * Converts paths between the UTF-8 Text the program holds and the wide strings the Windows calls
 * take, gives long paths the extended-length prefix, and counts a folder's length in GBK bytes.
 * Each conversion asks its Win32 call for the needed length first, then fills a buffer of exactly
 * that size with a second call.
 */
#include <windows.h>

#include "shell/data_files/windows_path.h"

namespace zerlith {

std::wstring wide_path(const Text& path) {
    if (path.empty())
        return {};
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail with 0, so such a path gives an empty string
    // rather than one holding replacement characters.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                           static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        wide.data(), length);
    return wide;
}

Text path_text(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    Text path(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), path.data(), length,
                        nullptr, nullptr);
    return path;
}

std::wstring path_for_wide_calls(const std::wstring& path) {
    // A path shorter than MAX_PATH (260) or already prefixed goes through as it is, so a 259-unit
    // path stays unchanged.
    if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\"))
        return path;
    // The prefix turns off the system's reading of the path (". ", "..", "/", doubled
    // backslashes), so the full path is made first, which does that reading.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // A length of needed or more means the full path did not fit the buffer that was sized for it,
    // and an empty string is returned.
    if (length == 0 || length >= needed)
        return {};
    full.resize(length);
    if (full.starts_with(L"\\\\?\\"))
        return full;
    // A share keeps its server part: "\\server\share\x" becomes "\\?\UNC\server\share\x", the two
    // leading backslashes dropped.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::size_t gbk_length_of(std::wstring_view folder) {
    std::size_t bytes = 0;
    for (const wchar_t unit : folder)
        bytes += unit < 0x80 || unit == 0x20AC ? 1 : 2;
    return bytes;
}

}  // namespace zerlith
