#include <unistd.h>

#include <array>
#include <climits>

#include "shell/program/program_location.h"

namespace zerlith {

Text program_file_path() {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    return Text(path.data(), static_cast<std::size_t>(length));
}

// A Linux path is file-system bytes, UTF-8 in practice, in which no byte of a character is
// "/": the last "/" byte ends the folder. The GBK reading of Windows paths
// (program_location_windows_path.h) would take the "/" after a lead byte for a second byte.
Text folder_of_program_file(const Text& program_path) {
    const std::size_t last = program_path.rfind('/');
    if (last == Text::npos)
        return {};
    return program_path.substr(0, last == 0 ? 1 : last);
}

bool make_program_folder_current() {
    return make_current_directory(folder_of_program_file(program_file_path()));
}

Text current_directory() {
    std::array<char, PATH_MAX> path{};
    if (::getcwd(path.data(), path.size()) == nullptr)
        return {};
    return path.data();
}

bool make_current_directory(const Text& folder) {
    return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

}  // namespace zerlith
