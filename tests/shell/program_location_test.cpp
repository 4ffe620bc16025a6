// The program's folder: the program file's path cut at its last separator. On Linux the path
// is file-system bytes (UTF-8) and is cut at its last "/" byte; a probe copied into real
// folders with Chinese names finds the data/ beside it from any working directory.
#include "shell/program/program_location.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::write_file;

constexpr const char* kProbe = ZERLITH_PROGRAM_LOCATION_PROBE;

struct PathCase {
    const char* what;
    const char* path;
    const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.what;
}

// UTF-8, as Linux file names are.
const PathCase kLinuxPaths[] = {
    {"plain", "/opt/zerlith/zerlith", "/opt/zerlith"},
    {"in the root", "/zerlith", "/"},
    {"no separator", "zerlith", ""},
    {"one Chinese character", "/opt/站/zerlith", "/opt/站"},
    {"three Chinese characters", "/home/李/权重器/zerlith", "/home/李/权重器"},
    {"Chinese file name", "/opt/z/站长工具", "/opt/z"},
};

class LinuxProgramFolder : public ::testing::TestWithParam<PathCase> {};

TEST_P(LinuxProgramFolder, IsThePathBeforeItsLastSlashByte) {
    EXPECT_EQ(folder_of_program_file(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Paths, LinuxProgramFolder, ::testing::ValuesIn(kLinuxPaths));

struct FolderNameCase {
    const char* what;
    const char* name;  // UTF-8
};

void PrintTo(const FolderNameCase& c, std::ostream* out) {
    *out << c.what;
}

// Every Chinese character is three bytes in UTF-8, all of them 0x80 or more: read as GBK
// pairs, an odd number of them swallows the "/" that follows.
const FolderNameCase kFolderNames[] = {
    {"plain", "zerlith"},
    {"one Chinese character", "站"},
    {"two Chinese characters", "站长"},
    {"three Chinese characters", "权重器"},
    {"letters then five Chinese characters", "zerlith站长工具箱"},
    {"Chinese characters then letters", "站长工具箱2"},
};

class ProgramInAFolder : public ::testing::TestWithParam<FolderNameCase> {
  protected:
    TempFolder folder;
    std::string elsewhere = folder / "elsewhere";
};

TEST_P(ProgramInAFolder, MakesItsOwnFolderCurrentAndFindsTheDataBesideIt) {
    const std::string app = folder / GetParam().name;
    std::filesystem::create_directories(app + "/data");
    std::filesystem::create_directories(elsewhere + "/data");
    std::filesystem::create_directories(folder / "data");
    write_file(app + "/data/url.txt", "beside.com");
    write_file(elsewhere + "/data/url.txt", "elsewhere.com");
    write_file(folder / "data/url.txt", "parent.com");
    std::filesystem::copy_file(kProbe, app + "/probe");
    std::filesystem::permissions(app + "/probe", std::filesystem::perms::owner_all);

    testing::ChildProcess probe({.program = app + "/probe",
                                 .arguments = {},
                                 .environment = {},
                                 .working_directory = elsewhere,
                                 .error_file = folder / "stderr.txt"});
    ASSERT_TRUE(probe.started());
    EXPECT_EQ(probe.read_line(60s), std::filesystem::canonical(app).string());
    EXPECT_EQ(probe.read_line(60s), "beside.com");
    const std::optional<int> status = probe.wait_for_exit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramInAFolder, ::testing::ValuesIn(kFolderNames));

}  // namespace
}  // namespace zerlith
