// The portable archive that `cpack` makes in the build folder: unpacked anywhere, it is the
// program's folder with its empty data folder, the licence and a note, and the program run
// from it keeps its data there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/desktop_session.h"
#include "e2e/file_conditions.h"
#include "install/installed_for_user.h"
#include "install/launched_program.h"
#include "support/temp_folder.h"

namespace zerlith::install {
namespace {

namespace fs = std::filesystem;

constexpr auto kPackDeadline = std::chrono::minutes(5);

// Makes the archive into `folder`/out and unpacks it into `folder`/unpacked; the one folder
// it unpacked to, or "" when that failed.
std::string packed_and_unpacked(const testing::TempFolder& folder) {
    const std::vector<std::string> environment = base_environment(folder / "home");
    const testing::ToolResult packed =
        testing::run_tool({"bash", "-c", "exec cpack --config \"$0\" -B \"$1\" 2>&1",
                           ZERLITH_BUILD_DIR "/CPackConfig.cmake", folder / "out"},
                          environment, kPackDeadline);
    EXPECT_TRUE(packed.succeeded()) << packed.output;
    std::vector<fs::path> archives;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "out", error)) {
        if (entry.path().string().ends_with(".tar.gz"))
            archives.push_back(entry.path());
    }
    if (archives.size() != 1) {
        ADD_FAILURE() << "not one archive in " << folder / "out";
        return {};
    }
    fs::create_directories(folder.path() / "unpacked");
    const testing::ToolResult unpacked =
        testing::run_tool({"tar", "-xzf", archives.front().string(), "-C", folder / "unpacked"},
                          environment, kPackDeadline);
    EXPECT_TRUE(unpacked.succeeded()) << unpacked.output;
    std::vector<fs::path> top;
    for (const auto& entry : fs::directory_iterator(folder / "unpacked", error))
        top.push_back(entry.path());
    if (top.size() != 1) {
        ADD_FAILURE() << "the archive holds " << top.size() << " top folders";
        return {};
    }
    return top.front().string();
}

TEST(PortableArchive, IsTheProgramsFolderWithItsDataFolderLicenceAndNote) {
    testing::TempFolder folder;
    fs::create_directories(folder.path() / "home");
    const std::string program_folder = packed_and_unpacked(folder);
    ASSERT_FALSE(program_folder.empty());

    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(program_folder))
        entries.insert(entry.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"zerlith", "zerlith-report", "data", "LICENSE",
                                              "README.txt"}));
    EXPECT_TRUE(fs::is_directory(program_folder + "/data"));
    EXPECT_TRUE(fs::is_empty(program_folder + "/data"));
    EXPECT_EQ(::access((program_folder + "/zerlith").c_str(), X_OK), 0);
}

TEST(PortableArchive, ProgramRunFromElsewhereKeepsItsDataInTheUnpackedFolder) {
    testing::TempFolder folder;
    fs::create_directories(folder.path() / "home");
    fs::create_directories(folder.path() / "elsewhere");
    const std::string program_folder = packed_and_unpacked(folder);
    ASSERT_FALSE(program_folder.empty());

    e2e::DesktopSession desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.failure();
    LaunchedProgram program(desktop, program_folder + "/zerlith", folder / "elsewhere",
                            folder / "home");
    ASSERT_TRUE(program.wait_for_window());
    // Start-up opens the domain list and both reports, making them when they are not there.
    for (const char* name : {"url.txt", "pr.txt", "pr2.txt"})
        EXPECT_TRUE(e2e::file_becomes(program_folder + "/data/" + name, "")) << name;
    EXPECT_TRUE(fs::is_empty(folder.path() / "elsewhere"));
}

}  // namespace
}  // namespace zerlith::install
