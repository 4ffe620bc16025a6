// The data files on Windows share modes, with real files and another real process: a load
// shares the file for reading and writing, a save needs the file to itself, so it fails while
// anyone holds the file (this program's open-file table, another program); a file with the
// read-only attribute is never saved; a save replaces the file whole through a temporary file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "support/files_windows.h"

namespace zerlith {
namespace {

using testing::FileHeldElsewhere;
using testing::names_in;
using testing::read_file;
using testing::WindowsTempFolder;
using testing::write_file;
using Sharing = FileHeldElsewhere::Sharing;

class DataFilesOnShareModes : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(testing::call_path(data).c_str(), nullptr));
        write_file(list, "a.com\r\nb.com");
    }

    WindowsTempFolder folder;
    std::string data = folder / "data";
    std::string list = data + "\\url.txt";
    DataFiles files;
};

TEST_F(DataFilesOnShareModes, FileHeldElsewhereWithoutSharingLoadsEmptyAndIsNeverSaved) {
    {
        FileHeldElsewhere holder(list, Sharing::nothing);
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(files.load_data_file(list), "");
        EXPECT_EQ(files.open_file_count(), 0u);
        EXPECT_FALSE(files.save_text(list, "changed.com"));
        files.close_all_data_files();
        EXPECT_FALSE(files.save_text(list, "changed again.com"));
    }
    EXPECT_EQ(read_file(list), "a.com\r\nb.com");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

TEST_F(DataFilesOnShareModes, FileHeldElsewhereWithSharingIsLoadedButNotSaved) {
    {
        FileHeldElsewhere holder(list, Sharing::reading_and_writing);
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(files.load_data_file(list), "a.com\r\nb.com");
        files.close_all_data_files();
        EXPECT_FALSE(files.save_text(list, "changed.com"));
        EXPECT_EQ(read_file(list), "a.com\r\nb.com");
    }
    EXPECT_TRUE(files.save_text(list, "changed.com"));  // nobody holds it any more
    EXPECT_EQ(read_file(list), "changed.com");
}

// While this program has the file open for loading, another program can open it sharing
// reading and writing (as a second copy of this program does), but not for itself alone.
TEST_F(DataFilesOnShareModes, LoadedFileIsSharedWithOtherPrograms) {
    EXPECT_EQ(files.load_data_file(list), "a.com\r\nb.com");
    EXPECT_TRUE(FileHeldElsewhere(list, Sharing::reading_and_writing).held());
    EXPECT_FALSE(FileHeldElsewhere(list, Sharing::nothing).held());
    files.close_all_data_files();
    EXPECT_TRUE(FileHeldElsewhere(list, Sharing::nothing).held());
}

TEST_F(DataFilesOnShareModes, FileInTheOpenFileTableIsNotSavedUntilClosed) {
    EXPECT_EQ(files.load_data_file(list), "a.com\r\nb.com");
    EXPECT_FALSE(files.save_text(list, "during the load.com"));
    EXPECT_FALSE(replace_data_file(list, "past the table.com"));  // the share mode alone
    EXPECT_EQ(read_file(list), "a.com\r\nb.com");
    files.close_all_data_files();
    EXPECT_TRUE(files.save_text(list, "after the close.com"));
    EXPECT_EQ(read_file(list), "after the close.com");
}

TEST_F(DataFilesOnShareModes, ReadOnlyAttributeLoadsEmptyAndIsNeverSaved) {
    ASSERT_TRUE(SetFileAttributesW(testing::call_path(list).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(files.load_data_file(list), "");
    files.close_all_data_files();
    EXPECT_FALSE(files.save_text(list, "changed.com"));
    EXPECT_EQ(read_file(list), "a.com\r\nb.com");
    EXPECT_EQ(GetFileAttributesW(testing::call_path(list).c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

TEST_F(DataFilesOnShareModes, SaveCreatesAMissingFileButNoFolder) {
    const std::string report = data + "\\pr.txt";
    EXPECT_TRUE(files.save_text(report, ""));
    EXPECT_EQ(read_file(report), "");
    EXPECT_TRUE(files.save_text(report,
                                " PR\xa3\xba"
                                "4\r\n"));
    EXPECT_EQ(read_file(report),
              " PR\xa3\xba"
              "4\r\n");

    const std::string elsewhere = folder / "missing\\data\\pr.txt";
    EXPECT_FALSE(files.save_text(elsewhere, "x"));
    EXPECT_FALSE(testing::exists(folder / "missing"));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{"pr.txt", "url.txt"}));
}

TEST_F(DataFilesOnShareModes, DirectoryIsNeitherLoadedNorSaved) {
    const std::string directory = data + "\\pr2.txt";
    ASSERT_TRUE(CreateDirectoryW(testing::call_path(directory).c_str(), nullptr));
    EXPECT_EQ(files.load_data_file(directory), "");
    EXPECT_FALSE(files.save_text(directory, "x"));
}

// The temporary file is the save's own while it lasts: one that another save holds makes
// this one fail; one left by a save that was killed is replaced, and nothing but the data
// files stays in the folder.
TEST_F(DataFilesOnShareModes, TemporaryFileOfAnotherSaveOrOfAKilledOne) {
    const std::string temporary = data + "\\.url.txt.tmp";
    write_file(temporary, "half of a killed save");
    {
        FileHeldElsewhere other_save(temporary, Sharing::nothing);
        ASSERT_TRUE(other_save.held());
        EXPECT_FALSE(files.save_text(list, "while another save runs.com"));
        EXPECT_EQ(read_file(list), "a.com\r\nb.com");
    }
    EXPECT_TRUE(files.save_text(list, "next.com"));
    EXPECT_EQ(read_file(list), "next.com");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

TEST_F(DataFilesOnShareModes, SaveKeepsTheHiddenAttribute) {
    ASSERT_TRUE(SetFileAttributesW(testing::call_path(list).c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(files.save_text(list, "hidden.com"));
    EXPECT_EQ(read_file(list), "hidden.com");
    EXPECT_NE(GetFileAttributesW(testing::call_path(list).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_TRUE(files.save_text(list, "hidden again.com"));
    EXPECT_EQ(read_file(list), "hidden again.com");
}

// Names of any characters, through the wide calls, whatever the system's ANSI code page: a
// Latin letter outside ASCII, Chinese characters, and "誠", whose GBK form D5 5C ends in the
// byte of a backslash. The data stay in that folder, the temporary file too, not beside it.
class DataFilesInAFolderNamed : public DataFilesOnShareModes,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(DataFilesInAFolderNamed, AreLoadedAndSavedInIt) {
    if (const char* asked = std::getenv("ZERLITH_EXPECT_ACP")) {
        ASSERT_EQ(GetACP(), std::strtoul(asked, nullptr, 10)) << "the prefix's ANSI code page";
    }
    const std::string named = folder / GetParam();
    ASSERT_TRUE(testing::create_folder(named));
    ASSERT_TRUE(testing::create_folder(named + "\\data"));
    const DataPaths paths = data_paths_below(named);
    EXPECT_EQ(paths.domain_list_file, named + "\\data\\url.txt");
    write_file(paths.domain_list_file, "\xd6\xd0\xce\xc4.com");
    EXPECT_EQ(files.load_data_file(paths.domain_list_file), "\xd6\xd0\xce\xc4.com");
    files.close_all_data_files();
    EXPECT_TRUE(files.save_text(paths.single_report_file, "saved"));
    EXPECT_TRUE(files.save_text(paths.single_report_file, "saved twice"));
    EXPECT_EQ(read_file(paths.single_report_file), "saved twice");
    EXPECT_EQ(names_in(named + "\\data"), (std::vector<std::string>{"pr.txt", "url.txt"}));
    EXPECT_EQ(names_in(named), std::vector<std::string>{"data"});
}

INSTANTIATE_TEST_SUITE_P(Names, DataFilesInAFolderNamed,
                         ::testing::Values("Café", "站长工具", "誠工具"));

// A save killed at any moment leaves the old text or the new one, whole, and at most its
// temporary file, which the next save removes.
TEST_F(DataFilesOnShareModes, SaveKilledAtAnyMomentLeavesOneWholeText) {
    const std::string a(std::size_t{4} << 20, 'a');
    const std::string b = std::string(std::size_t{4} << 20, 'b') + "end";
    write_file(list, a);
    std::mt19937 generator(2011);
    std::uniform_int_distribution<DWORD> pause_ms(20, 400);
    for (int kill = 0; kill < 12; ++kill) {
        testing::ChildProcess saver(testing::command(testing::helper_program("save_loop"), {list}));
        ASSERT_TRUE(saver.started());
        Sleep(pause_ms(generator));
        ASSERT_TRUE(saver.kill());
        ASSERT_TRUE(saver.wait_for_end().killed());

        const std::optional<std::string> left = read_file(list);
        ASSERT_TRUE(left.has_value()) << kill;
        EXPECT_TRUE(*left == a || *left == b) << kill << ": " << left->size() << " bytes";
        const std::vector<std::string> names = names_in(data);
        EXPECT_TRUE(names == std::vector<std::string>{"url.txt"} ||
                    names == (std::vector<std::string>{".url.txt.tmp", "url.txt"}))
            << kill;
    }
    EXPECT_TRUE(files.save_text(list, "after the kills.com"));
    EXPECT_EQ(read_file(list), "after the kills.com");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

TEST_F(DataFilesOnShareModes, ReadRuleAppliesToWhatIsLoaded) {
    write_file(list, std::string("first.com\0second.com", 20));
    EXPECT_EQ(files.load_data_file(list), "first.com");
    files.close_all_data_files();
    EXPECT_EQ(read_file(list), std::string("first.com\0second.com", 20));
}

}  // namespace
}  // namespace zerlith
