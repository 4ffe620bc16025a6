#pragma once
// The last write time and the change time of an open file on Windows, as 100-ns ticks since
// 1601. Every Windows from XP SP3 on tells both, through one of two calls looked up when the
// program runs, so that the program imports neither: GetFileInformationByHandleEx (Vista and
// later), else the native NtQueryInformationFile, which that call is made on and which XP has.
// A file's change time moves on with any change of its content or its attributes, also
// when its last write time is set back by hand.

#include <cstdint>
#include <optional>

namespace zerlith {

// `file` is a Windows file HANDLE (a void*), so that this header needs no <windows.h>.
struct FileTimes {
    std::int64_t last_write = 0;
    std::int64_t change = 0;
};

// Through whichever call this system has.
std::optional<FileTimes> file_times(void* file);

// Each way alone; nullopt where this system lacks the call (or the call fails).
std::optional<FileTimes> file_times_by_handle_ex(void* file);
std::optional<FileTimes> file_times_by_native_query(void* file);

}  // namespace zerlith
