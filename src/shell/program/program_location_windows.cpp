// The program's location on Windows, with the ANSI calls: paths are the GBK bytes of code
// page 936, cut at the last backslash that starts a character.

#include <windows.h>

#include <string>

#include "shell/program/program_location.h"
#include "shell/program/program_location_windows_path.h"

namespace zerlith {

namespace {

// The longest path the ANSI calls give, with its terminating zero.
constexpr DWORD kLongestPath = 32768;

// "C:" alone names the current directory of drive C:, not its root.
bool is_bare_drive(const Text& folder) {
    return folder.size() == 2 && folder[1] == ':';
}

}  // namespace

Text program_file_path() {
    std::string path(kLongestPath, '\0');
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), kLongestPath);
    if (length == 0 || length >= kLongestPath)
        return {};
    path.resize(length);
    return path;
}

// The path before its last backslash character; for a program at a drive's root, the root
// itself ("C:\"), as the Linux side gives "/".
Text folder_of_program_file(const Text& program_path) {
    const Text folder = folder_before_last_backslash(program_path);
    return is_bare_drive(folder) ? folder + "\\" : folder;
}

bool make_program_folder_current() {
    return make_current_directory(folder_of_program_file(program_file_path()));
}

// The current directory as the system reports it (a closing backslash at a drive's root
// only), or empty when it does not fit into 260 bytes with its terminating zero, the
// buffer the data paths have always been built from.
Text current_directory() {
    char path[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return Text(path, length);
}

bool make_current_directory(const Text& folder) {
    return !folder.empty() && SetCurrentDirectoryA(folder.c_str()) != 0;
}

}  // namespace zerlith
