#include "shell/data_files/open_data_file_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/data_files/data_file_durability_posix.h"

namespace zerlith {

bool write_all_at(int descriptor, std::string_view bytes, std::size_t offset) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::pwrite(descriptor, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(offset + written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

std::uint64_t DescriptorFile::size_now() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || status.st_size <= 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> DescriptorFile::read_at(char* into, std::size_t count,
                                                   std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(descriptor_, into, count, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return std::nullopt;
    }
}

bool DescriptorFile::write_all_at(std::string_view bytes, std::uint64_t offset) {
    return zerlith::write_all_at(descriptor_, bytes, static_cast<std::size_t>(offset));
}

bool DescriptorFile::cut_at(std::uint64_t length) {
    int result = 0;
    while ((result = ::ftruncate(descriptor_, static_cast<off_t>(length))) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool DescriptorFile::flush_data() {
    return flush_file_data(descriptor_);
}

std::optional<FileStamp> DescriptorFile::stamp() const {
    return stamp_of_open_file(descriptor_);
}

}  // namespace zerlith
