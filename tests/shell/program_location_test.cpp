// The program's folder on both builds: the program file's path cut at its last separator,
// and a probe that starts as the program does, copied into folders with names of letters,
// Chinese characters and accented letters (whose bytes an ANSI or GBK reading would split
// wrongly), finds its folder from any working directory and loads and saves the data beside
// it. Each build adds its own cases beside these (program_location_linux_test.cpp,
// tests/windows/program_location_windows_test.cpp).
#include "shell/program/program_location.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/program_in_a_folder.h"
#include "support/child_process.h"
#include "support/files.h"

namespace zerlith {
namespace testing {

void expect_the_probe_uses_the_data_beside_it(const ScratchFolder& folder, const std::string& app) {
    const std::string elsewhere = folder / "elsewhere";
    const std::string beside = path_in(app, "data");
    for (const std::string& made : {beside, elsewhere, path_in(elsewhere, "data")})
        ASSERT_TRUE(create_folder(made)) << made;
    write_file(path_in(beside, "url.txt"), "beside.com");
    write_file(path_in(elsewhere, path_in("data", "url.txt")), "elsewhere.com");
    // The probe's own name is one a GBK reading cuts wrongly too (誠 is D5 5C).
    const std::string probe = path_in(app, program_file_name("誠"));
    ASSERT_TRUE(copy_program(helper_program("program_location_probe"), probe)) << probe;

    const ToolResult run =
        run_to_end(command(probe, {"typed.com"}, elsewhere), std::chrono::minutes(1));
    EXPECT_TRUE(run.succeeded()) << run.output;
    std::string output = run.output;
    std::erase(output, '\r');
    EXPECT_EQ(output, app + "\nbeside.com\nsaved\n");
    EXPECT_EQ(read_file(path_in(beside, "url.txt")), "typed.com");
    // The first start's files of 0 bytes, and nothing else.
    EXPECT_EQ(read_file(path_in(beside, "pr.txt")), "");
    EXPECT_EQ(read_file(path_in(beside, "pr2.txt")), "");
    EXPECT_EQ(names_in(beside), (std::vector<std::string>{"pr.txt", "pr2.txt", "url.txt"}));
    EXPECT_EQ(names_in(path_in(elsewhere, "data")), std::vector<std::string>{"url.txt"});
    EXPECT_EQ(read_file(path_in(elsewhere, path_in("data", "url.txt"))), "elsewhere.com");
}

}  // namespace testing

namespace {

class ProgramFolderOfItsFile : public ::testing::TestWithParam<testing::ProgramPathCase> {};

TEST_P(ProgramFolderOfItsFile, IsThePathBeforeItsLastSeparator) {
    EXPECT_EQ(folder_of_program_file(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramFolderOfItsFile,
                         ::testing::ValuesIn(testing::program_paths()));

// Chinese characters are three bytes in UTF-8, all of them 0x80 or more: read as GBK pairs,
// an odd number of them swallows the separator that follows. "Café" read as GBK swallows it
// with é's byte 0xE9; 誠 is D5 5C in GBK, and a cut at the last 0x5C byte of a GBK path left
// the folder and D5.
struct FolderName {
    const char* what;
    const char* name;  // UTF-8
    friend void PrintTo(const FolderName& c, std::ostream* out) { *out << c.what; }
};

const FolderName kFolderNames[] = {
    {"plain", "zerlith"},
    {"one Chinese character", "站"},
    {"two Chinese characters", "站长"},
    {"three Chinese characters", "权重器"},
    {"four Chinese characters", "站长工具"},
    {"letters then five Chinese characters", "zerlith站长工具箱"},
    {"Chinese characters then letters", "站长工具箱2"},
    {"a Latin letter that swallows a separator read as GBK", "Café"},
    {"a character whose GBK form ends in 0x5C", "誠工具"},
};

class ProgramInAFolder : public ::testing::TestWithParam<FolderName> {};

TEST_P(ProgramInAFolder, MakesItsOwnFolderCurrentAndUsesTheDataBesideIt) {
    testing::ScratchFolder folder;
    const std::string app = folder / GetParam().name;
    ASSERT_TRUE(testing::create_folder(app));
    testing::expect_the_probe_uses_the_data_beside_it(folder, app);
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramInAFolder, ::testing::ValuesIn(kFolderNames));

}  // namespace
}  // namespace zerlith
