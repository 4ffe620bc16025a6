// A process that saves data files until it is killed, for the crash-safety tests. It uses
// the data files alone and needs no display.
//
//   save_stream_child stream <folder> <seed>
//       Saves texts 0, 1, 2, ... of the save stream of <seed> (save_stream.h) over
//       <folder>/data/pr.txt, one after the other, until killed. Before each save it writes
//       "b <index>\n" to its standard output and after the save "s <index>\n"; a save that
//       fails writes "f <index>\n" and ends the process with status 2.
//
//   save_stream_child appends <folder> <seed>
//       Saves texts 1, 2, ... of the append stream of <seed> (save_stream.h) over
//       <folder>/data/pr.txt, reporting as the stream mode does, until killed.
//
//   save_stream_child history <folder> <seed>
//       Saves changes 1, 2, ... of the history stream of <seed> (save_stream.h) over
//       <folder>/data/pr.txt as a box's saves on change do, each with what its change did,
//       reporting as the stream mode does, until killed.
//
//   save_stream_child append-limited <folder> <limit>
//       Saves a short text over <folder>/data/pr.txt, then limits the size of any file the
//       process writes to <limit> bytes and saves an append of 2 × <limit> bytes, which fails
//       part-way; then lifts the limit and saves one more append. Reports on its standard
//       output, one line each: "whole <inode>" after the first save, "append <0|1> <size>"
//       with the outcome of the limited append and the file's size after it, and
//       "next <0|1> <inode>" after the last save. Ends with status 0.
//
//   save_stream_child limited <folder> <limit> <seed>
//       Limits the size of any file the process writes to <limit> bytes, then saves text 0
//       of the stream of <seed> (longer than the limit) over <folder>/data/pr.txt. Ends with
//       status 0 when the save reports failure, 3 when it reports success.
//
// All end with status 1 on wrong arguments, and the process dies with the process that
// started it, so that no saver is ever left behind.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "save_stream.h"
#include "shell/data_files/data_files.h"

namespace {

// One report line, written with a single write so that it reaches the pipe whole before
// anything that follows it happens.
void report(char what, std::uint64_t index) {
    const std::string line = std::string(1, what) + " " + std::to_string(index) + "\n";
    while (::write(STDOUT_FILENO, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

std::uint64_t number(const char* text) {
    return std::strtoull(text, nullptr, 10);
}

[[noreturn]] void save_stream(const std::string& target, std::uint64_t seed) {
    zerlith::DataFiles files;
    for (std::uint64_t index = 0;; ++index) {
        const std::string text = zerlith::testing::stream_text(seed, index);
        report('b', index);
        if (!files.save_text(target, text)) {
            report('f', index);
            std::_Exit(2);
        }
        report('s', index);
    }
}

[[noreturn]] void save_appends(const std::string& target, std::uint64_t seed) {
    zerlith::DataFiles files;
    std::string text;
    for (std::uint64_t count = 1;; ++count) {
        text += zerlith::testing::append_piece(seed, count - 1);
        report('b', count);
        if (!files.save_text(target, text)) {
            report('f', count);
            std::_Exit(2);
        }
        report('s', count);
    }
}

[[noreturn]] void save_history(const std::string& target, std::uint64_t seed) {
    zerlith::DataFiles files;
    zerlith::testing::save_history_stream(
        seed,
        [&](const std::string& text, std::uint64_t number, std::optional<std::size_t> appended_at) {
            return files.save_change(target, text, {.number = number, .appended_at = appended_at});
        },
        report);
    std::_Exit(2);
}

void report_line(const std::string& line) {
    const std::string whole = line + "\n";
    while (::write(STDOUT_FILENO, whole.data(), whole.size()) < 0 && errno == EINTR) {
    }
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
    if (argc == 4 && std::string(argv[1]) == "stream")
        save_stream(std::string(argv[2]) + "/data/pr.txt", number(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "appends")
        save_appends(std::string(argv[2]) + "/data/pr.txt", number(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "history")
        save_history(std::string(argv[2]) + "/data/pr.txt", number(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "append-limited")
        return append_beyond_limit(std::string(argv[2]) + "/data/pr.txt", number(argv[3]));
    if (argc == 5 && std::string(argv[1]) == "limited")
        return save_beyond_limit(std::string(argv[2]) + "/data/pr.txt", number(argv[3]),
                                 number(argv[4]));
    return 1;
}
