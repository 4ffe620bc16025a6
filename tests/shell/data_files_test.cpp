// The data files on a real file system: the read rule, the open-file table, read-only
// files by their permission bits, a missing folder, a directory in place of a file.
#include "shell/data_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "shell/read_rule.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::hex_bytes;
using testing::names_in;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

struct ReadRuleCase {
    const char* what;
    const char* file;  // hex
    const char* text;  // hex
};

void PrintTo(const ReadRuleCase& c, std::ostream* out) {
    *out << c.what;
}

const ReadRuleCase kReadRuleCases[] = {
    {"plain", "61 62 0d 0a 63", "61 62 0d 0a 63"},
    {"empty", "", ""},
    {"zero ends the text", "61 00 62", "61"},
    {"end-of-file mark ends the text", "61 1a 62 00", "61"},
    {"zero first", "00 61", ""},
    {"lead byte before a zero is dropped", "61 d6 00 62", "61"},
    {"second byte 0x1a belongs to its character", "d6 1a 61 1a 62", "d6 1a 61"},
    {"second byte 0x0d 0x0a kept", "81 0d 81 0a", "81 0d 81 0a"},
    {"double-byte pairs then a mark", "d6 d0 ce c4 1a d6", "d6 d0 ce c4"},
    {"last byte a lead byte is kept", "61 d6", "61 d6"},
    {"lone lead bytes pair up", "80 80 80", "80 80 80"},
    {"a mark as second byte and none after", "d6 1a 61", "d6 1a 61"},
    {"a second byte mark then a zero", "61 80 1a 00 62", "61 80 1a"},
    {"a pair then a zero", "80 61 00 62", "80 61"},
};

class ReadRule : public ::testing::TestWithParam<ReadRuleCase> {};

TEST_P(ReadRule, TextEndsAtTheFirstMarkThatStartsACharacter) {
    EXPECT_EQ(text_under_read_rule(hex_bytes(GetParam().file)), hex_bytes(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadRule, ::testing::ValuesIn(kReadRuleCases));

struct DataFilesTest : ::testing::Test {
    TempFolder folder;
    DataFiles files;
    std::string data = folder / "data";
    std::string list = data + "/url.txt";

    void SetUp() override { std::filesystem::create_directory(data); }
};

TEST_F(DataFilesTest, LoadGivesTheTextUnderTheReadRuleAndKeepsTheFileOpen) {
    write_file(list, "a.com\r\n" + std::string(1, '\0') + "b.net");
    EXPECT_EQ(files.load_data_file(list), "a.com\r\n");
    EXPECT_EQ(files.open_file_count(), 1u);
    // The tail stays in the file until a save replaces it.
    EXPECT_EQ(read_file(list)->size(), 13u);
}

TEST_F(DataFilesTest, ASaveOfALoadedFileFailsUntilAllFilesAreClosed) {
    write_file(list, "old");
    files.load_data_file(list);
    EXPECT_FALSE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "old");

    files.close_all_data_files();
    EXPECT_EQ(files.open_file_count(), 0u);
    EXPECT_TRUE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "new");
    // A save never enters the table.
    EXPECT_EQ(files.open_file_count(), 0u);
}

TEST_F(DataFilesTest, TheTableHoldsTheFileItselfNotItsName) {
    write_file(list, "old");
    files.load_data_file(list);
    // Another file by the same name no longer stands in the table.
    std::filesystem::remove(list);
    write_file(list, "another");
    EXPECT_TRUE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "new");
    // The loaded file is held, whatever name reaches it.
    const std::string other = data + "/pr.txt";
    write_file(other, "held");
    files.load_data_file(other);
    EXPECT_FALSE(files.save_text(data + "/../data/pr.txt", "x"));
}

TEST_F(DataFilesTest, ASaveWritesTheBytesExactlyAndCreatesAMissingFile) {
    const std::string bytes = hex_bytes("d6 d0 0d 0a 80 0d 0a 0d ff 0a");
    EXPECT_TRUE(files.save_text(list, bytes));
    EXPECT_EQ(read_file(list), bytes);
    EXPECT_TRUE(files.save_text(list, ""));
    EXPECT_EQ(read_file(list), "");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

TEST_F(DataFilesTest, ASaveKeepsTheFilesPermissions) {
    write_file(list, "old");
    ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
    ASSERT_TRUE(files.save_text(list, "new"));
    struct stat status {};
    ASSERT_EQ(::stat(list.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(DataFilesTest, ASaveThroughASymbolicLinkReplacesItsTarget) {
    const std::string target = folder / "elsewhere.txt";
    write_file(target, "old");
    std::filesystem::create_symlink(target, list);
    ASSERT_TRUE(files.save_text(list, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(list));
    EXPECT_EQ(read_file(target), "new");
}

TEST_F(DataFilesTest, AFileReadOnlyByItsBitsLoadsEmptyAndNeverChanges) {
    write_file(list, "kept");
    testing::make_read_only(list);
    EXPECT_EQ(files.load_data_file(list), "");
    EXPECT_EQ(files.open_file_count(), 0u);
    EXPECT_FALSE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "kept");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

struct FailedSaveCase {
    const char* what;
    void (*arrange)(const std::string& data, const std::string& path);
};

void PrintTo(const FailedSaveCase& c, std::ostream* out) {
    *out << c.what;
}

const FailedSaveCase kFailedSaves[] = {
    {"folder missing",
     [](const std::string& data, const std::string&) { std::filesystem::remove(data); }},
    {"directory in place of the file",
     [](const std::string&, const std::string& path) { std::filesystem::create_directory(path); }},
    {"fifo in place of the file",
     [](const std::string&, const std::string& path) {
         ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
     }},
};

class FailedSave : public DataFilesTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSave, LeavesEverythingAsItWasAndNoTemporaryFile) {
    GetParam().arrange(data, list);
    const bool had_folder = std::filesystem::exists(data);
    const auto before = had_folder ? names_in(data) : std::vector<std::string>{};
    EXPECT_EQ(files.load_data_file(list), "");
    EXPECT_EQ(files.open_file_count(), 0u);
    EXPECT_FALSE(files.save_text(list, "new"));
    EXPECT_EQ(std::filesystem::exists(data), had_folder);
    if (had_folder) {
        EXPECT_EQ(names_in(data), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FailedSave, ::testing::ValuesIn(kFailedSaves));

TEST_F(DataFilesTest, AnEmptyPathNamesNoFile) {
    EXPECT_EQ(files.load_data_file(""), "");
    EXPECT_FALSE(files.save_text("", "x"));
}

}  // namespace
}  // namespace zerlith
