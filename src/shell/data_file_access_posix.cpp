#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

#include "shell/data_file_access.h"

namespace zerlith {

namespace {

constexpr mode_t kAnyoneMayWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Read-only is a matter of the permission bits: root may open such a file for writing, but
// the user marked it read-only, and a data file marked so never changes.
bool writable_by_its_bits(const struct stat& status) {
    return (status.st_mode & kAnyoneMayWrite) != 0;
}

class PosixSharedFile final : public SharedDataFile {
  public:
    PosixSharedFile(int descriptor, const struct stat& status)
        : descriptor_(descriptor), device_(status.st_dev), inode_(status.st_ino) {}
    ~PosixSharedFile() override { ::close(descriptor_); }
    PosixSharedFile(const PosixSharedFile&) = delete;
    PosixSharedFile& operator=(const PosixSharedFile&) = delete;

    std::optional<ByteSet> read_all() override {
        // Read straight into the text, sized from the file; a file that grows meanwhile is
        // read on to its end.
        struct stat status {};
        std::size_t size = 0;
        if (::fstat(descriptor_, &status) == 0 && status.st_size > 0)
            size = static_cast<std::size_t>(status.st_size);
        ByteSet content(size + 1, '\0');
        std::size_t filled = 0;
        for (;;) {
            if (filled == content.size())
                content.resize(content.size() * 2);
            const ssize_t got = ::pread(descriptor_, content.data() + filled,
                                        content.size() - filled, static_cast<off_t>(filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0) {
                content.resize(filled);
                return content;
            }
            filled += static_cast<std::size_t>(got);
        }
    }

    bool is_file_at(const Text& path) const override {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 && status.st_dev == device_ &&
               status.st_ino == inode_;
    }

  private:
    int descriptor_;
    dev_t device_;
    ino_t inode_;
};

bool write_all(int descriptor, const ByteSet& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

// The file the path names, through symbolic links, so that a link stays a link.
std::string final_target(const Text& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    std::array<char, PATH_MAX> resolved{};
    if (::realpath(path.c_str(), resolved.data()) == nullptr)
        return path;
    return resolved.data();
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new, empty file beside the target, hidden by its leading dot; -1 when none can be made.
// Created with mode 0666 so that the process's umask gives a new data file its usual bits.
int create_temporary_beside(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    const std::string stem = folder_of(target) + "/." + name_of(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                    std::to_string(random() % 1000000);
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

}  // namespace

std::unique_ptr<SharedDataFile> open_shared_data_file(const Text& path) {
    if (path.empty())
        return nullptr;
    // Non-blocking, so that a FIFO in place of the file cannot hold the open up.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !writable_by_its_bits(status)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<PosixSharedFile>(descriptor, status);
}

bool replace_data_file(const Text& path, const ByteSet& bytes) {
    if (path.empty())
        return false;
    const std::string target = final_target(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && (!S_ISREG(old.st_mode) || !writable_by_its_bits(old)))
        return false;

    std::string temporary;
    const int descriptor = create_temporary_beside(target, temporary);
    if (descriptor < 0)
        return false;
    bool written = write_all(descriptor, bytes);
    if (written && exists) {
        // The new file takes the old one's place, with its permissions and, where we may
        // give it, its owner.
        written = ::fchmod(descriptor, old.st_mode & 07777) == 0;
        const bool owned_elsewhere = old.st_uid != ::geteuid() || old.st_gid != ::getegid();
        if (owned_elsewhere && ::fchown(descriptor, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; anyone else keeps the file as their own.
        }
    }
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace zerlith
