// The write and change times of an open file come the same through both calls the program
// may find: GetFileInformationByHandleEx, and the native query that XP, lacking that call,
// answers. A write time set back by hand leaves the change time at the moment of the setting.
#include <gtest/gtest.h>

#include <optional>

#include "shell/data_files/file_times_windows.h"
#include "support/files_windows.h"

namespace zerlith {
namespace {

TEST(FileTimesOnWindows, BothCallsTellTheSameWriteAndChangeTimes) {
    testing::WindowsTempFolder folder;
    const std::string path = folder / "pr.txt";
    testing::write_file(path, "a report");
    const HANDLE file =
        CreateFileW(testing::call_path(path).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // 2001-01-01, long before the file was written or its time was set.
    FILETIME long_ago{};
    SYSTEMTIME day{2001, 1, 1, 1, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&day, &long_ago));
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &long_ago));
    const std::int64_t set_back = static_cast<std::int64_t>(
        (std::uint64_t{long_ago.dwHighDateTime} << 32) | long_ago.dwLowDateTime);

    const std::optional<FileTimes> by_handle_ex = file_times_by_handle_ex(file);
    const std::optional<FileTimes> by_native_query = file_times_by_native_query(file);
    const std::optional<FileTimes> chosen = file_times(file);
    CloseHandle(file);
    ASSERT_TRUE(by_handle_ex && by_native_query && chosen);
    EXPECT_EQ(by_native_query->last_write, set_back);
    EXPECT_GT(by_native_query->change, set_back);
    EXPECT_EQ(by_handle_ex->last_write, by_native_query->last_write);
    EXPECT_EQ(by_handle_ex->change, by_native_query->change);
    EXPECT_EQ(chosen->last_write, by_native_query->last_write);
    EXPECT_EQ(chosen->change, by_native_query->change);
}

}  // namespace
}  // namespace zerlith
