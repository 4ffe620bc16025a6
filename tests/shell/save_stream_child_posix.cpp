// save_stream_child on POSIX: the modes of both builds (save_stream_child.cpp) and two of
// its own, which limit the size of the files the process may write (RLIMIT_FSIZE):
//
//   save_stream_child append-limited <file> <limit>
//       Saves a short text over <file>, then limits the size of any file the process writes
//       to <limit> bytes and saves an append of 2 × <limit> bytes, which fails part-way;
//       then lifts the limit and saves one more append. Reports on its standard output, one
//       line each: "whole <inode>" after the first save, "append <0|1> <size>" with the
//       outcome of the limited append and the file's size after it, and "next <0|1> <inode>"
//       after the last save. Ends with status 0.
//
//   save_stream_child limited <file> <limit> <seed>
//       Limits the size of any file the process writes to <limit> bytes, then saves text 0
//       of the stream of <seed> (longer than the limit) over <file>. Ends with status 0 when
//       the save reports failure, 3 when it reports success.
//
// The process dies with the process that started it, so that no saver is ever left behind.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "save_stream.h"
#include "save_stream_child.h"
#include "shell/data_files/data_files.h"

namespace {

using zerlith::testing::report_line;

std::uint64_t number(const std::string& text) {
    return std::strtoull(text.c_str(), nullptr, 10);
}

std::string inode_of(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? std::to_string(status.st_ino) : "none";
}

std::string size_of(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? std::to_string(status.st_size) : "none";
}

int append_beyond_limit(const std::string& target, std::uint64_t limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    zerlith::DataFiles files;
    std::string text = "an old text\r\n";
    if (!files.save_change(target, text, {.number = 1, .appended_at = std::nullopt}))
        return 1;
    report_line("whole " + inode_of(target));

    rlimit file_size{};
    if (::getrlimit(RLIMIT_FSIZE, &file_size) != 0)
        return 1;
    const rlim_t unlimited = file_size.rlim_cur;
    file_size.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0)
        return 1;
    const std::size_t old_size = text.size();
    text += std::string(2 * limit, 'x');
    const bool appended = files.save_change(target, text, {.number = 2, .appended_at = old_size});
    report_line("append " + std::to_string(appended ? 1 : 0) + " " + size_of(target));

    file_size.rlim_cur = unlimited;
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0)
        return 1;
    const std::size_t grown_size = text.size();
    text += "the next piece\r\n";
    const bool saved = files.save_change(target, text, {.number = 3, .appended_at = grown_size});
    report_line("next " + std::to_string(saved ? 1 : 0) + " " + inode_of(target));
    return 0;
}

int save_beyond_limit(const std::string& target, std::uint64_t limit, std::uint64_t seed) {
    // Beyond the limit a write fails with EFBIG instead of raising SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit file_size{.rlim_cur = limit, .rlim_max = limit};
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0)
        return 1;
    zerlith::DataFiles files;
    return files.save_text(target, zerlith::testing::stream_text(seed, 0)) ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const pid_t parent = ::getppid();
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        return 1;
    const std::vector<std::string> arguments(argv, argv + argc);
    if (argc == 4 && arguments[1] == "append-limited")
        return append_beyond_limit(arguments[2], number(arguments[3]));
    if (argc == 5 && arguments[1] == "limited")
        return save_beyond_limit(arguments[2], number(arguments[3]), number(arguments[4]));
    return zerlith::testing::run_save_stream_mode(arguments);
}
