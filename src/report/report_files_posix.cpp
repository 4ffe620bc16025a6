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

constexpr std::intptr_t kNoFile = -1;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::optional<std::vector<FilePiece>> read_shared_file(const Text& path, std::size_t piece_size) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode))
        return std::nullopt;
    std::vector<FilePiece> pieces;
    while (true) {
        FilePiece piece{std::unique_ptr<char[]>(new char[piece_size]), 0};
        std::size_t filled = 0;
        while (filled < piece_size) {
            const ssize_t got = ::read(file.get(), piece.bytes.get() + filled, piece_size - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled == 0)
            break;
        piece.size = filled;
        pieces.push_back(std::move(piece));
        if (filled < piece_size)
            break;
    }
    return pieces;
}

bool make_folder(const Text& path) {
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
    if (::close(static_cast<int>(handle_)) != 0)
        failed_ = true;
    handle_ = kNoFile;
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
    return std::vector<Text>(argv + std::min(argc, 1), argv + argc);
}

}  // namespace zerlith
