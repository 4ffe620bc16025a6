#include "shell/data_files/open_data_file.h"

#include <algorithm>

namespace zerlith {

std::optional<ByteSet> read_whole(OpenDataFile& file, std::size_t room_after) {
    const auto size = static_cast<std::size_t>(file.size_now());
    ByteSet content;
    content.reserve(size + 1 + room_after);
    // One byte more than the size, so that the read that finds the end needs no larger text.
    content.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size())
            content.resize(content.size() * 2);
        const std::optional<std::size_t> got =
            file.read_at(content.data() + filled, content.size() - filled, filled);
        if (!got)
            return std::nullopt;
        if (*got == 0) {
            content.resize(filled);
            return content;
        }
        filled += *got;
    }
}

bool write_in_place(OpenDataFile& file, std::uint64_t old_size, std::string_view bytes,
                    Flush flush) {
    // Up to the old end: the whole of a text no longer than the old one.
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(old_size, bytes.size()));
    if (bytes.size() > kept && !file.write_all_at(bytes.substr(kept), kept)) {
        // Nothing up to the old end has been touched yet.
        file.cut_at(old_size);
        return false;
    }
    if (!file.write_all_at(bytes.substr(0, kept), 0))
        return false;
    if (bytes.size() < old_size && !file.cut_at(bytes.size()))
        return false;
    return flush == Flush::none || file.flush_data();
}

Appended append_at_end(OpenDataFile& file, std::string_view piece, std::uint64_t old_end,
                       Flush flush, std::optional<FileStamp>& saved_as) {
    if (!file.write_all_at(piece, old_end) || (flush == Flush::to_disk && !file.flush_data())) {
        file.cut_at(old_end);
        return Appended::failed;
    }
    saved_as = file.stamp();
    return Appended::yes;
}

}  // namespace zerlith
