// The real program started where no window can be shown: it says so in one line on standard
// error, ends with a failure code, and leaves its data folder exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using namespace std::chrono_literals;
using testing::read_file;
using testing::write_file;

struct StartWithoutDisplay : ::testing::Test, testing::ProgramFolder {
    StartWithoutDisplay() : ProgramFolder(ZERLITH_PROGRAM) {}
};

struct Stamp {
    std::string bytes;
    timespec changed{};
};

Stamp stamp_of(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {read_file(path).value_or("<missing>"), info.st_mtim};
}

TEST_F(StartWithoutDisplay, SaysSoEndsWithAFailureAndWritesNothing) {
    write_file(data + "/url.txt", "a.com\r\nb.net");
    write_file(data + "/pr.txt", "history");
    const Stamp list_before = stamp_of(data + "/url.txt");
    const Stamp history_before = stamp_of(data + "/pr.txt");

    // The X server named here does not exist: no socket of that number is ever made.
    testing::ChildProcess zerlith(
        program({"QT_QPA_PLATFORM=xcb", "DISPLAY=:65432", "WAYLAND_DISPLAY="}));
    ASSERT_TRUE(zerlith.started());
    const std::optional<testing::ExitStatus> status = zerlith.wait_for_exit(60s);
    ASSERT_TRUE(status.has_value()) << "still running without a display";
    ASSERT_TRUE(status->exited) << status->describe();
    EXPECT_NE(status->code, 0);

    EXPECT_EQ(read_file(errors),
              "zerlith: the window cannot be shown: no display could be opened\n");
    EXPECT_EQ(testing::names_in(data), (std::vector<std::string>{"pr.txt", "url.txt"}));
    for (const auto& [name, before] :
         {std::pair{"url.txt", list_before}, std::pair{"pr.txt", history_before}}) {
        const Stamp after = stamp_of(data + "/" + name);
        EXPECT_EQ(after.bytes, before.bytes) << name;
        EXPECT_EQ(after.changed.tv_sec, before.changed.tv_sec) << name;
        EXPECT_EQ(after.changed.tv_nsec, before.changed.tv_nsec) << name;
    }
    EXPECT_FALSE(read_file(browser_log).has_value()) << "no window, so no exit page either";
    EXPECT_EQ(testing::names_in(folder.path().string()),
              (std::vector<std::string>{"app", "stderr.txt", "tools"}));
}

}  // namespace
}  // namespace zerlith
