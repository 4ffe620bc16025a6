// The calls on a data file open on a Windows handle. A stamp is the volume's serial number
// and the file's index (which file it is), its size, its last write time and its change time,
// all from the open handle.

#include "shell/data_files/open_data_file.h"

#include <windows.h>

#include <algorithm>

#include "shell/data_files/file_times_windows.h"

namespace zerlith {

namespace {

// The most bytes one ReadFile or WriteFile is asked to move.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

bool move_to(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

std::uint64_t joined(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}

// A file time in the stamp's seconds and nanoseconds (the ticks are 100 ns since 1601).
void set_time(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds) {
    constexpr std::int64_t kTicksPerSecond = 10'000'000;
    seconds = ticks / kTicksPerSecond;
    nanoseconds = ticks % kTicksPerSecond * 100;
}

}  // namespace

std::uint64_t OpenDataFile::size_now() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size) || size.QuadPart <= 0)
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::size_t> OpenDataFile::read_at(char* into, std::size_t count,
                                                 std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file_, into, static_cast<DWORD>(std::min(count, kMostPerCall)), &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? std::optional<std::size_t>(0) : std::nullopt;
    return got;
}

bool OpenDataFile::write_all_at(std::string_view bytes, std::uint64_t offset) {
    if (!move_to(file_, offset))
        return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD ask = static_cast<DWORD>(std::min(bytes.size() - written, kMostPerCall));
        DWORD wrote = 0;
        if (!WriteFile(file_, bytes.data() + written, ask, &wrote, nullptr) || wrote == 0)
            return false;
        written += wrote;
    }
    return true;
}

bool OpenDataFile::cut_at(std::uint64_t length) {
    return move_to(file_, length) && SetEndOfFile(file_) != 0;
}

bool OpenDataFile::flush_data() {
    return FlushFileBuffers(file_) != 0;
}

std::optional<FileStamp> OpenDataFile::stamp() const {
    BY_HANDLE_FILE_INFORMATION information{};
    const std::optional<FileTimes> times = file_times(file_);
    if (!GetFileInformationByHandle(file_, &information) || !times)
        return std::nullopt;
    FileStamp stamp;
    stamp.device = information.dwVolumeSerialNumber;
    stamp.inode = joined(information.nFileIndexHigh, information.nFileIndexLow);
    stamp.size = joined(information.nFileSizeHigh, information.nFileSizeLow);
    set_time(times->last_write, stamp.modified_seconds, stamp.modified_nanoseconds);
    set_time(times->change, stamp.status_changed_seconds, stamp.status_changed_nanoseconds);
    return stamp;
}

}  // namespace zerlith
