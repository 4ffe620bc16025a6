// The calls on a data file open on a POSIX descriptor.

#include "shell/data_files/open_data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/data_files/data_file_durability_posix.h"

namespace zerlith {

std::uint64_t OpenDataFile::size_now() const {
    struct stat status {};
    // A failed fstat or a zero size gives 0; read_whole still reads on to the real end.
    if (::fstat(file_, &status) != 0 || status.st_size <= 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> OpenDataFile::read_at(char* into, std::size_t count,
                                                 std::uint64_t offset) {
    for (;;) {
        // An interrupted pread is retried; any other error gives nullopt.
        const ssize_t got = ::pread(file_, into, count, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return std::nullopt;
    }
}

bool OpenDataFile::write_all_at(std::string_view bytes, std::uint64_t offset) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // The offset moves on by what was written, so a short write resumes where it stopped.
        const ssize_t put = ::pwrite(file_, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(offset + written));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes fails rather than looping forever.
        if (put <= 0)
            return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

bool OpenDataFile::cut_at(std::uint64_t length) {
    int result = 0;
    // Retried while interrupted; any other error returns false.
    while ((result = ::ftruncate(file_, static_cast<off_t>(length))) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool OpenDataFile::flush_data() {
    return flush_file_data(file_);
}

std::optional<FileStamp> OpenDataFile::stamp() const {
    return stamp_of_open_file(file_);
}

}  // namespace zerlith
