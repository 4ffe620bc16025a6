// The program's folder on Windows, through the wide calls under any ANSI code page: the
// program file's path cut at its last backslash and made the current directory; the current
// directory as the system reports it, empty when it does not fit into 260 bytes with its
// zero, counted in GBK. A probe that starts as the program does, copied into folders of any
// name and of every length around MAX_PATH, finds, loads and saves the data beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/data_files/data_file_state.h"
#include "shell/program/program_location.h"
#include "support/files_windows.h"

namespace zerlith {
namespace {

using testing::create_folder;
using testing::names_in;
using testing::read_file;
using testing::test_program_folder;
using testing::WindowsTempFolder;
using testing::write_file;

// The code page the prefix was made for, when the test was started for one
// (ZERLITH_EXPECT_ACP): a prefix that gave another would test nothing of what it claims.
void expect_the_code_page_asked_for() {
    const char* asked = std::getenv("ZERLITH_EXPECT_ACP");
    if (asked != nullptr) {
        ASSERT_EQ(GetACP(), std::strtoul(asked, nullptr, 10)) << "the prefix's ANSI code page";
    }
}

struct PathCase {
    const char* what;
    const char* path;
    const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.what;
}

// UTF-8, as the program holds paths: no byte of a longer character is 0x5C.
const PathCase kProgramPaths[] = {
    {"plain", "C:\\z\\z.exe", "C:\\z"},
    {"at a drive's root: the root", "C:\\z.exe", "C:\\"},
    {"a character whose GBK form ends in 0x5C", "C:\\誠\\z.exe", "C:\\誠"},
    {"a Latin letter that swallows a backslash read as GBK", "C:\\Café\\z.exe", "C:\\Café"},
    {"network share", "\\\\h\\s\\z.exe", "\\\\h\\s"},
    {"no backslash", "z.exe", ""},
};

class ProgramFolderOnWindows : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramFolderOnWindows, IsThePathBeforeItsLastBackslash) {
    EXPECT_EQ(folder_of_program_file(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramFolderOnWindows, ::testing::ValuesIn(kProgramPaths));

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

// Starts the probe copied into `app` from the folder `elsewhere`, with `typed` as its text.
testing::ProgramOutput run_probe_in(const std::string& app, const std::string& elsewhere,
                                    const std::string& typed) {
    const std::string probe = app + "\\誠.exe";
    EXPECT_TRUE(CopyFileW(
        testing::call_path(test_program_folder() + "\\program_location_probe.exe").c_str(),
        testing::call_path(probe).c_str(), TRUE))
        << probe;
    testing::ProgramOutput run = testing::run_for_output(probe, typed, elsewhere);
    std::erase(run.output, '\r');
    return run;
}

// The program's folder `app` with data\url.txt holding "beside.com", and another folder
// with data of its own to start from; the probe run there must use the first.
void expect_the_probe_uses_the_data_beside_it(const WindowsTempFolder& folder,
                                              const std::string& app) {
    const std::string elsewhere = folder / "elsewhere";
    for (const std::string& made : {app + "\\data", elsewhere, elsewhere + "\\data"})
        ASSERT_TRUE(create_folder(made)) << made;
    write_file(app + "\\data\\url.txt", "beside.com");
    write_file(elsewhere + "\\data\\url.txt", "elsewhere.com");

    const testing::ProgramOutput run = run_probe_in(app, elsewhere, "typed.com");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.output, app + "\nbeside.com\nsaved\n");
    EXPECT_EQ(read_file(app + "\\data\\url.txt"), "typed.com");
    // The first start's files of 0 bytes, and nothing else.
    EXPECT_EQ(read_file(app + "\\data\\pr.txt"), "");
    EXPECT_EQ(read_file(app + "\\data\\pr2.txt"), "");
    EXPECT_EQ(names_in(app + "\\data"), (std::vector<std::string>{"pr.txt", "pr2.txt", "url.txt"}));
    EXPECT_EQ(names_in(elsewhere + "\\data"), std::vector<std::string>{"url.txt"});
    EXPECT_EQ(read_file(elsewhere + "\\data\\url.txt"), "elsewhere.com");
}

// The probe, "誠.exe", in folders whose names the ANSI calls of a code page could not all
// carry: "Café" (read as GBK, é's byte 0xE9 swallowed the backslash after it), Chinese
// characters, and 誠 (D5 5C in GBK: a cut at the last 0x5C byte of the GBK path gave the
// folder and D5).
class ProgramInAFolderNamed : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramInAFolderNamed, MakesItsOwnFolderCurrentAndUsesTheDataBesideIt) {
    expect_the_code_page_asked_for();
    WindowsTempFolder folder;
    const std::string app = folder / GetParam();
    ASSERT_TRUE(create_folder(app));
    expect_the_probe_uses_the_data_beside_it(folder, app);
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramInAFolderNamed,
                         ::testing::Values("Café", "站长工具", "誠工具"));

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
}  // namespace zerlith
