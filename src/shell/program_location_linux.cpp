/*
 * Linux forms of the location functions, read from /proc and the C library into fixed PATH_MAX
 * buffers.
 */
#include <unistd.h>

#include <array>
#include <climits>

#include "shell/program_location.h"

namespace zerlith {

char path_separator() {
    return '/';
}

Text program_file_path() {
    std::array<char, PATH_MAX> path{};
    // readlink writes no ending zero, so its length makes the Text; a length filling the whole
    // buffer may be a path cut short, and gives empty.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    return Text(path.data(), static_cast<std::size_t>(length));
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
