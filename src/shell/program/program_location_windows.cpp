// The program's location on Windows, with the wide calls, so that any folder is found and made
// current whatever characters its name holds and whatever the system's ANSI code page. Paths
// are held as UTF-8 (shell/data_files/windows_path.h), in which a byte 0x5C is always a
// backslash: the folder ends at the last one.

#include <windows.h>

#include <string>

#include "shell/data_files/windows_path.h"
#include "shell/program/program_location.h"

namespace zerlith {

namespace {

// The longest path the wide calls give, with its terminating zero.
constexpr DWORD kLongestPath = 32768;

// The buffer the data paths' current directory has always been read into, in bytes of GBK.
constexpr std::size_t kCurrentDirectoryBuffer = MAX_PATH;

// "C:" alone names the current directory of drive C:, not its root.
bool is_bare_drive(const Text& folder) {
    return folder.size() == 2 && folder[1] == ':';
}

}  // namespace

Text program_file_path() {
    std::wstring path(kLongestPath, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongestPath);
    if (length == 0 || length >= kLongestPath)
        return {};
    path.resize(length);
    return path_text(path);
}

// The path before its last backslash; for a program at a drive's root, the root itself
// ("C:\"), as the Linux side gives "/".
Text folder_of_program_file(const Text& program_path) {
    const std::size_t last = program_path.rfind('\\');
    if (last == Text::npos)
        return {};
    const Text folder = program_path.substr(0, last);
    return is_bare_drive(folder) ? folder + "\\" : folder;
}

bool make_program_folder_current() {
    return make_current_directory(folder_of_program_file(program_file_path()));
}

// The current directory as the system reports it (a closing backslash at a drive's root
// only), or empty when it does not fit into 260 bytes with its terminating zero counted in
// GBK, as the data paths' rule reads it whatever the system's ANSI code page.
Text current_directory() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return {};
    std::wstring path(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, path.data());
    if (length == 0 || length >= needed)
        return {};
    path.resize(length);
    if (gbk_length_of(path) >= kCurrentDirectoryBuffer)
        return {};
    return path_text(path);
}

bool make_current_directory(const Text& folder) {
    const std::wstring wide = wide_path(folder);
    return !wide.empty() && SetCurrentDirectoryW(wide.c_str()) != 0;
}

}  // namespace zerlith
