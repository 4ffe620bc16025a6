/*
 * Implements report_files.h on POSIX, keeping file descriptors in intptr_t handles with -1 for
 * none. A history is opened and sized first, then streamed through one reused buffer. A report is
 * written to its path plus ".part" and renamed over the path by finish(); the temporary is
 * unlinked on failure, or by the destructor when finish() never ran.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "report/report_files.h"

extern char** environ;

namespace zerlith {

namespace {

// The move constructor leaves this in the source, so the source's destructor closes nothing.
constexpr std::intptr_t kNoFile = -1;
// The buffer a history passes through: large enough that reading costs few calls, small
// enough to stay in the processor's second-level cache while the reader walks it.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

}  // namespace

HistoryFile::HistoryFile(const Text& path) : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat status {};
    open_ = handle_ >= 0 && ::fstat(static_cast<int>(handle_), &status) == 0 &&
            !S_ISDIR(status.st_mode);
    if (open_)
        size_ = static_cast<std::uint64_t>(status.st_size);
}

HistoryFile::~HistoryFile() {
    if (handle_ != kNoFile)
        ::close(static_cast<int>(handle_));
}

HistoryFile::HistoryFile(HistoryFile&& other) noexcept
    : open_(other.open_),
      handle_(std::exchange(other.handle_, kNoFile)),
      size_(other.size_),
      pieces_(std::move(other.pieces_)) {}

bool HistoryFile::read(const std::function<void(std::string_view)>& take) {
    if (!open_)
        return false;
    // One buffer serves the whole file, so each view handed to take is valid only during that
    // call; the next read overwrites it.
    const std::unique_ptr<char[]> piece(new char[kPieceSize]);
    while (true) {
        const ssize_t got = ::read(static_cast<int>(handle_), piece.get(), kPieceSize);
        // A read cut short by a signal is retried; any other error returns false after the pieces
        // already handed over.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        take(std::string_view(piece.get(), static_cast<std::size_t>(got)));
    }
}

bool make_folder(const Text& path) {
    // When mkdir fails with EEXIST, the path still counts as had if it is a folder; a plain file
    // of that name gives false.
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    struct stat status {};
    return errno == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

ReportFile::ReportFile(Text path)
    : path_(std::move(path)),
      temporary_path_(path_ + ".part"),
      handle_(::open(temporary_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    failed_ = handle_ < 0;
}

ReportFile::~ReportFile() {
    if (handle_ != kNoFile)
        discard();
}

void ReportFile::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failed_ = true;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool ReportFile::finish() {
    if (handle_ == kNoFile)
        return false;
    // A failed close also marks failure, since a write error may only show up then.
    if (::close(static_cast<int>(handle_)) != 0)
        failed_ = true;
    handle_ = kNoFile;
    // Within one folder, rename replaces the old report in a single step, so a reader sees either
    // the old file or the new one; on failure the old report stays.
    if (!failed_ && ::rename(temporary_path_.c_str(), path_.c_str()) == 0)
        return true;
    ::unlink(temporary_path_.c_str());
    return false;
}

void ReportFile::discard() {
    ::close(static_cast<int>(handle_));
    handle_ = kNoFile;
    ::unlink(temporary_path_.c_str());
}

// The freedesktop opener, left to run on its own: it may wait for the browser it starts.
bool open_in_browser(const Text& path) {
    char program[] = "xdg-open";
    std::string argument = path;
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    return ::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) == 0;
}

char folder_separator() {
    return '/';
}

std::vector<Text> program_arguments(int argc, char** argv) {
    // std::min(argc, 1) skips the program name and gives an empty list when argc is 0.
    return std::vector<Text>(argv + std::min(argc, 1), argv + argc);
}

}  // namespace zerlith
