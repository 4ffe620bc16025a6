// The program's folder on Windows, through the wide calls under any ANSI code page: the
// program file's path cut at its last backslash (this build's table of the cases of
// tests/shell/program_location_test.cpp, which both builds run); the current directory as
// the system reports it, empty when it does not fit into 260 bytes with its zero, counted in
// GBK; and the probe of those cases in folders of every length around MAX_PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/data_files/data_file_state.h"
#include "shell/program/program_location.h"
#include "shell/program_in_a_folder.h"
#include "support/files_windows.h"

namespace zerlith {
namespace {

using testing::create_folder;
using testing::expect_the_probe_uses_the_data_beside_it;
using testing::WindowsTempFolder;

// The code page the prefix was made for, when the test was started for one
// (ZERLITH_EXPECT_ACP): a prefix that gave another would test nothing of what it claims.
TEST(CodePage, IsTheOneThePrefixWasMadeFor) {
    const char* asked = std::getenv("ZERLITH_EXPECT_ACP");
    if (asked != nullptr) {
        EXPECT_EQ(GetACP(), std::strtoul(asked, nullptr, 10)) << "the prefix's ANSI code page";
    }
}

class CurrentDirectoryOnWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        before = current_directory();
        ASSERT_FALSE(before.empty());
    }
    void TearDown() override { make_current_directory(before); }

    // A member, so that it is removed after TearDown has left it: the current directory
    // cannot be removed.
    WindowsTempFolder folder;
    Text before;
};

TEST_F(CurrentDirectoryOnWindows, AtADrivesRootHasItsClosingBackslash) {
    ASSERT_TRUE(make_current_directory("C:\\"));
    EXPECT_EQ(current_directory(), "C:\\");
    EXPECT_EQ(data_paths_below(current_directory()).domain_list_file, "C:\\\\data\\url.txt");
}

// 259 bytes and the zero fill the 260 bytes; one byte more, and the directory counts as
// the empty text. A Chinese character counts its two bytes of GBK.
TEST_F(CurrentDirectoryOnWindows, ThatDoesNotFitInto260BytesOfGbkIsEmpty) {
    std::string deep = folder.path();
    while (deep.size() + 11 < 200) {
        deep += "\\" + std::string(10, 'd');
        ASSERT_TRUE(create_folder(deep)) << deep.size();
    }
    // Each 半 is three bytes of UTF-8 and two of GBK: 259 bytes of GBK, far fewer characters.
    const std::size_t room = 259 - deep.size() - 1;
    std::string fits = deep + "\\";
    for (std::size_t character = 0; character < room / 2; ++character)
        fits += "半";
    fits += std::string(room % 2, 'f');
    const std::string too_long = fits + "g";
    ASSERT_TRUE(create_folder(fits));
    ASSERT_TRUE(create_folder(too_long));

    ASSERT_TRUE(make_current_directory(fits));
    EXPECT_EQ(current_directory(), fits);
    ASSERT_TRUE(make_current_directory(too_long));
    EXPECT_EQ(current_directory(), "");
    EXPECT_EQ(data_paths_below(current_directory()).domain_list_file, "\\data\\url.txt");
}

// Every length of the program's folder around MAX_PATH, in bytes: where the data files' paths
// (13 to 16 bytes more) and their temporary files' (5 more again) pass 260, the data are
// still loaded, the first start's files made and a change saved.
class ProgramInAFolderOfLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ProgramInAFolderOfLength, LoadsAndSavesTheDataBesideIt) {
    WindowsTempFolder folder;
    std::string app = folder.path();
    const std::size_t length = GetParam();
    ASSERT_LT(app.size() + 12, length);
    while (app.size() + 1 + 100 < length) {
        app += "\\" + std::string(99, 'p');
        ASSERT_TRUE(create_folder(app)) << app.size();
    }
    app += "\\" + std::string(length - app.size() - 1, 'q');
    ASSERT_EQ(app.size(), length);
    ASSERT_TRUE(create_folder(app));
    expect_the_probe_uses_the_data_beside_it(folder, app);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ProgramInAFolderOfLength,
                         ::testing::Range<std::size_t>(236, 251));

}  // namespace

namespace testing {

// UTF-8, as the program holds paths: no byte of a longer character is 0x5C.
std::vector<ProgramPathCase> program_paths() {
    return {
        {"plain", "C:\\z\\z.exe", "C:\\z"},
        {"at a drive's root: the root", "C:\\z.exe", "C:\\"},
        {"a character whose GBK form ends in 0x5C", "C:\\誠\\z.exe", "C:\\誠"},
        {"a Latin letter that swallows a backslash read as GBK", "C:\\Café\\z.exe", "C:\\Café"},
        {"network share", "\\\\h\\s\\z.exe", "\\\\h\\s"},
        {"no backslash", "z.exe", ""},
    };
}

}  // namespace testing
}  // namespace zerlith
