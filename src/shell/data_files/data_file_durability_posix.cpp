/*
 * Turns a file's status into the stamp a later save compares, and puts a file or its folder on the
 * disk. The flushes repeat a call that a signal interrupted (EINTR), so they return false only for
 * another failure.
 */
#include "shell/data_files/data_file_durability_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zerlith {

// Two stamps match only when device, inode, size and both times match to the nanosecond; the
// status-change time also moves on a chmod or a rename, which the modification time misses.
FileStamp stamp_of(const struct stat& status) {
    return {
        .device = static_cast<std::uint64_t>(status.st_dev),
        .inode = static_cast<std::uint64_t>(status.st_ino),
        .size = static_cast<std::uint64_t>(status.st_size),
        .modified_seconds = status.st_mtim.tv_sec,
        .modified_nanoseconds = status.st_mtim.tv_nsec,
        .status_changed_seconds = status.st_ctim.tv_sec,
        .status_changed_nanoseconds = status.st_ctim.tv_nsec,
    };
}

std::optional<FileStamp> stamp_of_open_file(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return stamp_of(status);
}

bool flush_file_data(int descriptor) {
    int result = 0;
    while ((result = ::fdatasync(descriptor)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool flush_whole_file(int descriptor) {
    int result = 0;
    while ((result = ::fsync(descriptor)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool flush_folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "data/url.txt" gives "data/", and a bare "url.txt" gives ".", the current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool flushed = flush_whole_file(descriptor);
    ::close(descriptor);
    return flushed;
}

}  // namespace zerlith
