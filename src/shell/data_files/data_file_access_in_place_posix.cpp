/*
 * Provides positional writes into an open file. write_in_place builds a whole new content from
 * calls to write_all_at, writing past the old end first.
 */
#include "shell/data_files/data_file_access_in_place_posix.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zerlith {

bool write_all_at(int descriptor, std::string_view bytes, std::size_t offset) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::pwrite(descriptor, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(offset + written));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin without making
        // progress.
        if (put <= 0)
            return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

bool write_in_place(int descriptor, std::size_t old_size, std::string_view bytes) {
    // With 10 old bytes and 15 new, bytes 10 to 14 go first, and the truncate back to 10 is
    // retried while interrupted.
    if (bytes.size() > old_size && !write_all_at(descriptor, bytes.substr(old_size), old_size)) {
        // Nothing up to the old end has been touched yet.
        while (::ftruncate(descriptor, static_cast<off_t>(old_size)) != 0 && errno == EINTR) {
        }
        return false;
    }
    // Overwrites the first min(old, new) bytes.
    if (!write_all_at(descriptor, bytes.substr(0, std::min(old_size, bytes.size())), 0))
        return false;
    // A shorter text, 6 bytes over 10 for example, leaves the file cut to 6.
    return bytes.size() >= old_size ||
           ::ftruncate(descriptor, static_cast<off_t>(bytes.size())) == 0;
}

}  // namespace zerlith
