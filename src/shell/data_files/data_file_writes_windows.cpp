#include "shell/data_files/data_file_writes_windows.h"

#include <windows.h>

#include <algorithm>

namespace zerlith {

namespace {

// The most bytes one WriteFile is asked to move.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

bool move_to(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

bool write_all_at(HANDLE file, std::string_view bytes, std::uint64_t offset) {
    if (!move_to(file, offset))
        return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD ask = static_cast<DWORD>(std::min(bytes.size() - written, kMostPerCall));
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data() + written, ask, &wrote, nullptr) || wrote == 0)
            return false;
        written += wrote;
    }
    return true;
}

bool cut_at(HANDLE file, std::uint64_t length) {
    return move_to(file, length) && SetEndOfFile(file) != 0;
}

bool write_in_place(HANDLE file, std::uint64_t old_size, std::string_view bytes) {
    // Up to the old end: the whole of a text no longer than the old one.
    const std::size_t kept =
        static_cast<std::size_t>(std::min<std::uint64_t>(old_size, bytes.size()));
    if (bytes.size() > kept && !write_all_at(file, bytes.substr(kept), kept)) {
        // Nothing up to the old end has been touched yet.
        cut_at(file, old_size);
        return false;
    }
    if (!write_all_at(file, bytes.substr(0, kept), 0))
        return false;
    return bytes.size() >= old_size || cut_at(file, bytes.size());
}

}  // namespace zerlith
