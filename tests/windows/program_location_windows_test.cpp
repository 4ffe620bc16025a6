// The program's folder on Windows: the program file's path (GBK through the ANSI calls) cut at
// its last backslash that starts a character, made the current directory; the current
// directory as the system reports it, empty when it does not fit into 260 bytes with its zero.
#include <gtest/gtest.h>

#include "shell/data_files/data_file_state.h"
#include "shell/program/program_location.h"
#include "support/ansi_files_windows.h"
#include "support/gbk.h"

namespace zerlith {
namespace {

using testing::AnsiTempFolder;
using testing::test_program_folder;
using testing::write_file;

struct PathCase {
    const char* what;
    const char* path;  // hex bytes
    const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.what;
}

const PathCase kProgramPaths[] = {
    {"plain", "43 3a 5c 7a 5c 7a 2e 65 78 65", "43 3a 5c 7a"},
    {"at a drive's root: the root", "43 3a 5c 7a 2e 65 78 65", "43 3a 5c"},
    {"backslash inside a character", "43 3a 5c d5 5c 5c 7a 2e 65 78 65", "43 3a 5c d5 5c"},
    {"only such backslashes", "d5 5c 7a", ""},
    {"network share", "5c 5c 68 5c 73 5c 7a 2e 65 78 65", "5c 5c 68 5c 73"},
};

class ProgramFolderOnWindows : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramFolderOnWindows, IsThePathBeforeItsLastBackslashCharacter) {
    EXPECT_EQ(folder_of_program_file(testing::hex_bytes(GetParam().path)),
              testing::hex_bytes(GetParam().folder));
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramFolderOnWindows, ::testing::ValuesIn(kProgramPaths));

class CurrentDirectoryOnWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u)
            << "the tests run with code page 936 (LC_ALL=zh_CN.UTF-8 in Wine)";
        before = current_directory();
        ASSERT_FALSE(before.empty());
    }
    void TearDown() override { make_current_directory(before); }

    // A member, so that it is removed after TearDown has left it: the current directory
    // cannot be removed.
    AnsiTempFolder folder;
    Text before;
};

TEST_F(CurrentDirectoryOnWindows, AtADrivesRootHasItsClosingBackslash) {
    ASSERT_TRUE(make_current_directory("C:\\"));
    EXPECT_EQ(current_directory(), "C:\\");
    EXPECT_EQ(data_paths_below(current_directory()).domain_list_file, "C:\\\\data\\url.txt");
}

// 259 bytes and the zero fill the 260 bytes; one byte more, and the directory counts as
// the empty text.
TEST_F(CurrentDirectoryOnWindows, ThatDoesNotFitInto260BytesIsEmpty) {
    std::string deep = folder.path();
    while (deep.size() + 11 < 259) {
        deep += "\\" + std::string(10, 'd');
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep.size();
    }
    const std::string fits = deep + "\\" + std::string(259 - deep.size() - 1, 'f');
    const std::string too_long = deep + "\\" + std::string(259 - deep.size(), 'g');
    ASSERT_EQ(fits.size(), 259u);
    ASSERT_EQ(too_long.size(), 260u);
    ASSERT_TRUE(CreateDirectoryA(fits.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(too_long.c_str(), nullptr));

    ASSERT_TRUE(make_current_directory(fits));
    EXPECT_EQ(current_directory(), fits);
    if (!make_current_directory(too_long))
        GTEST_SKIP() << "the system takes no current directory of 260 bytes";
    EXPECT_EQ(current_directory(), "");
    EXPECT_EQ(data_paths_below(current_directory()).domain_list_file, "\\data\\url.txt");
}

// The program location probe, copied as "誠.exe" into a folder "誠工具" (誠 is D5 5C: its
// second byte is 0x5C) and started from elsewhere, makes its own folder current and loads
// the data beside it; a cut at the last 0x5C byte would have given the folder and D5.
TEST(ProgramInAGbkFolder, MakesItsOwnFolderCurrentAndFindsTheDataBesideIt) {
    ASSERT_EQ(GetACP(), 936u) << "the tests run with code page 936 (LC_ALL=zh_CN.UTF-8 in Wine)";
    AnsiTempFolder folder;
    const std::string app = folder / "\xd5\x5c\xb9\xa4\xbe\xdf";  // 誠工具
    const std::string elsewhere = folder / "elsewhere";
    for (const std::string& made : {app, app + "\\data", elsewhere, elsewhere + "\\data"}) {
        ASSERT_TRUE(CreateDirectoryA(made.c_str(), nullptr)) << made;
    }
    write_file(app + "\\data\\url.txt", "beside.com");
    write_file(elsewhere + "\\data\\url.txt", "elsewhere.com");
    const std::string probe = app + "\\\xd5\x5c.exe";  // 誠.exe
    ASSERT_TRUE(CopyFileA((test_program_folder() + "\\program_location_probe.exe").c_str(),
                          probe.c_str(), TRUE));

    auto [status, output] = testing::run_for_output(probe, "", elsewhere);
    EXPECT_EQ(status, 0u);
    std::erase(output, '\r');
    EXPECT_EQ(output, app + "\nbeside.com\n");
}

}  // namespace
}  // namespace zerlith
