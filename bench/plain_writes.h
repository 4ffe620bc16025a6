#pragma once
// The plain POSIX writes that the saves are measured beside: what the machine does anyway to
// put bytes into a file, with the program's own write loop (OpenDataFile::write_all_at) and
// nothing else.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/data_files/open_data_file.h"

namespace zerlith::bench {

// `bytes` as the whole of the file at `path`, made or emptied first, flushed to the disk
// before the close when `flushed`; false when any of it failed.
inline bool write_new_file(const std::string& path, std::string_view bytes, bool flushed = false) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written = descriptor >= 0 && OpenDataFile(descriptor).write_all_at(bytes, 0) &&
                         (!flushed || ::fsync(descriptor) == 0);
    if (descriptor >= 0)
        ::close(descriptor);
    return written;
}

// `bytes` at `offset` of the file at `path`, opened for it and closed after it, its data
// flushed before the close when `flushed`.
inline bool write_into_file(const std::string& path, std::string_view bytes, std::size_t offset,
                            bool flushed) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = descriptor >= 0 && OpenDataFile(descriptor).write_all_at(bytes, offset) &&
                         (!flushed || ::fdatasync(descriptor) == 0);
    if (descriptor >= 0)
        ::close(descriptor);
    return written;
}

inline bool flush_folder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return flushed;
}

// `bytes` written to a new file beside `target` and renamed over it; when `flushed`, the new
// file flushed before the rename and the folder after it.
inline bool write_and_rename(const std::string& target, std::string_view bytes, bool flushed) {
    const std::string temporary = target + ".new";
    return write_new_file(temporary, bytes, flushed) &&
           ::rename(temporary.c_str(), target.c_str()) == 0 &&
           (!flushed || flush_folder(std::filesystem::path(target).parent_path().string()));
}

}  // namespace zerlith::bench
