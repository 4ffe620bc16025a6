// The data files on a real file system: the read rule, the open-file table, read-only
// files by their permission bits, a missing folder, a directory in place of a file; files of
// other owners, with several links or special modes; the temporary file of a save.
#include "shell/data_files/data_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/data_files/read_rule.h"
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

// The marks are looked for sixteen bytes at a time: each mark, and each second byte that only
// looks like one, at every place before, across and after the first blocks.
TEST(ReadRuleInBlocks, FindsTheMarkWhereverItStands) {
    for (std::size_t before = 0; before < 50; ++before) {
        const std::string lead(before, 'a');
        for (const char mark : {'\0', '\x1a'}) {
            EXPECT_EQ(text_under_read_rule(lead + mark + std::string(40, 'b')), lead)
                << before << " bytes before the mark " << int(mark);
        }
        const std::string pair_then_zero = lead + "\xd6\x1a" + std::string(20, 'c');
        EXPECT_EQ(text_under_read_rule(pair_then_zero + '\0' + "d"), pair_then_zero)
            << before << " bytes before a second byte 0x1A";
        EXPECT_EQ(text_under_read_rule(lead + std::string(40, 'e')), lead + std::string(40, 'e'));
    }
}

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

// The file's status; a failed stat fails the test.
struct stat status_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST_F(DataFilesTest, ASaveOfAFileWithSeveralLinksChangesItUnderEveryName) {
    const std::string other_name = folder / "url-link.txt";
    write_file(list, "old");
    std::filesystem::create_hard_link(list, other_name);
    const ino_t inode = status_of(list).st_ino;
    ASSERT_TRUE(files.save_text(list, "a longer new text"));
    EXPECT_EQ(read_file(list), "a longer new text");
    EXPECT_EQ(read_file(other_name), "a longer new text");
    EXPECT_EQ(status_of(list).st_ino, inode);
    EXPECT_EQ(status_of(list).st_nlink, 2u);
    ASSERT_TRUE(files.save_text(list, "short"));
    EXPECT_EQ(read_file(other_name), "short");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

TEST_F(DataFilesTest, ASaveKeepsTheFilesOwnExtendedAttributes) {
    write_file(list, "old");
    const char kValue[] = "kept";
    if (::setxattr(list.c_str(), "user.zerlith.test", kValue, 4, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
    ASSERT_TRUE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "new");
    char value[16] = {};
    EXPECT_EQ(::getxattr(list.c_str(), "user.zerlith.test", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
}

// A save cut off by a kill leaves its temporary file, which has a fixed name per data file:
// the next save of that file takes it over, and a save never leaves one of its own.
TEST_F(DataFilesTest, ALeftoverTemporaryGoesAtTheNextSaveOfItsFile) {
    write_file(data + "/.url.txt.tmp", "the start of a text being saved when the save was killed");
    write_file(data + "/.pr.txt.tmp", "another file's");
    ASSERT_TRUE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "new");
    EXPECT_EQ(names_in(data), (std::vector<std::string>{".pr.txt.tmp", "url.txt"}));
    ASSERT_TRUE(files.save_text(data + "/pr.txt", "x"));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{"pr.txt", "url.txt"}));
}

TEST_F(DataFilesTest, ASaveFailsWhileAnotherProcessSavesTheSameFile) {
    write_file(list, "old");
    const std::string temporary = data + "/.url.txt.tmp";
    write_file(temporary, "being saved elsewhere");
    // How a save of another process holds its temporary file.
    const int held = ::open(temporary.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_FALSE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "old");
    EXPECT_EQ(read_file(temporary), "being saved elsewhere");
    ::close(held);
    EXPECT_TRUE(files.save_text(list, "new"));
    EXPECT_EQ(read_file(list), "new");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"url.txt"});
}

// Saves by a user who is not root, of files that user does or does not own, may or may not
// write, in folders that user may or may not write. The tests run as root and save from a
// child process that has become the user.
constexpr uid_t kUser = 65534;
constexpr gid_t kUserGroup = 65534;
constexpr uid_t kRoot = 0;
constexpr gid_t kRootGroup = 0;

// Whether a save of `text` over `path` by the user succeeded; nullopt when the child could
// not become the user.
std::optional<bool> save_as_user(const std::string& path, const std::string& text) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUserGroup) != 0 || ::setuid(kUser) != 0)
            ::_exit(3);
        DataFiles files;
        ::_exit(files.save_text(path, text) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

struct OwnershipCase {
    const char* what;
    uid_t file_owner;
    gid_t file_group;
    mode_t mode;
    uid_t folder_owner;  // the folder is 0755: only its owner may write it
    bool saved;
};

void PrintTo(const OwnershipCase& c, std::ostream* out) {
    *out << c.what;
}

const OwnershipCase kOwnershipCases[] = {
    {"root's 0644 file in the user's folder", kRoot, kRootGroup, 0644, kUser, false},
    {"root's 0644 file in root's folder", kRoot, kRootGroup, 0644, kRoot, false},
    {"root's 0666 file in the user's folder", kRoot, kRootGroup, 0666, kUser, true},
    {"root's 0666 file in root's folder", kRoot, kRootGroup, 0666, kRoot, true},
    {"root's 0664 file of the user's group", kRoot, kUserGroup, 0664, kUser, true},
    {"the user's 0640 file", kUser, kUserGroup, 0640, kUser, true},
    {"the user's 0600 file in root's folder", kUser, kUserGroup, 0600, kRoot, true},
    {"the user's 0644 file of root's group", kUser, kRootGroup, 0644, kUser, true},
    {"the user's setuid 04644 file", kUser, kUserGroup, 04644, kUser, true},
    {"the user's 0444 file", kUser, kUserGroup, 0444, kUser, false},
};

class SaveByAUser : public DataFilesTest, public ::testing::WithParamInterface<OwnershipCase> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can make files of other users and become one";
        DataFilesTest::SetUp();
    }
};

// A save keeps the file's owner, group and mode, and never replaces a file the user may not
// write, whoever may write the folder.
TEST_P(SaveByAUser, KeepsOwnerGroupAndModeAndWritesOnlyWhatTheUserMayWrite) {
    const OwnershipCase& c = GetParam();
    const std::string file = data + "/pr.txt";
    write_file(file, "old");
    ASSERT_EQ(::chown(file.c_str(), c.file_owner, c.file_group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(data.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    const ino_t inode = status_of(file).st_ino;

    const std::optional<bool> saved = save_as_user(file, "new");
    ASSERT_TRUE(saved.has_value()) << "the child could not become the user";
    EXPECT_EQ(*saved, c.saved);
    EXPECT_EQ(read_file(file), c.saved ? "new" : "old");
    const struct stat after = status_of(file);
    EXPECT_EQ(after.st_uid, c.file_owner);
    EXPECT_EQ(after.st_gid, c.file_group);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    if (c.file_owner != kUser) {
        EXPECT_EQ(after.st_ino, inode) << "the file was replaced";
    }
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, SaveByAUser, ::testing::ValuesIn(kOwnershipCases));

TEST_F(DataFilesTest, AnEmptyPathNamesNoFile) {
    EXPECT_EQ(files.load_data_file(""), "");
    EXPECT_FALSE(files.save_text("", "x"));
}

}  // namespace
}  // namespace zerlith
