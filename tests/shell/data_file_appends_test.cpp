// A box's append is saved as its piece alone, into the same file, when nothing else has
// happened to the file since the last save; anything else takes the save of the whole text.
//
// Which way a save went shows in the file itself: the whole text replaces a file of one
// name by a new file (a new inode), while an append writes into the file that is there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/data_files/data_files.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::names_in;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// A box's text and its changes, numbered as a box numbers them.
struct Box {
    Text text;
    TextChange change;

    void append(const std::string& piece) {
        change = {change.number + 1, text.size()};
        text += piece;
    }
    void set_text(const std::string& whole) {
        change = {change.number + 1, std::nullopt};
        text = whole;
    }
    void replace(std::size_t pos, std::size_t removed, const std::string& inserted) {
        change = {change.number + 1, std::nullopt};
        text.replace(pos, removed, inserted);
    }
};

struct stat status_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
    return status;
}

ino_t inode_of(const std::string& path) {
    return status_of(path).st_ino;
}

bool later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits until the file system's clock has moved on from the file's last change, so that
// whatever is written next gets another time: a probe beside it is written until its time
// is later. The clock moves in ticks of a few milliseconds.
void wait_for_the_clock_to_pass(const std::string& path) {
    const std::string probe = path + ".clock";
    const timespec file_time = status_of(path).st_ctim;
    for (;;) {
        write_file(probe, "tick");
        if (later(status_of(probe).st_ctim, file_time))
            break;
    }
    std::filesystem::remove(probe);
}

void write_at(const std::string& path, const std::string& bytes, off_t offset) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0) << std::strerror(errno);
    EXPECT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), offset),
              static_cast<ssize_t>(bytes.size()));
    ::close(descriptor);
}

void set_modification_time(const std::string& path, const timespec& time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
}

struct AppendsTest : ::testing::Test {
    TempFolder folder;
    DataFiles files;
    std::string data = folder / "data";
    std::string history = data + "/pr2.txt";
    Box box;

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directory(data));
        box.set_text("=== a.com ===\r\n PR：3\r\n");
        ASSERT_TRUE(save());
        box.append(" 百度权重：2\r\n");
        ASSERT_TRUE(save());
    }

    bool save() { return files.save_change(history, box.text, box.change); }

    ::testing::AssertionResult file_holds_box_text() const {
        const std::optional<std::string> content = read_file(history);
        if (content == box.text)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the file holds " << (content ? "\"" + *content + "\"" : "nothing")
               << ", the box \"" << box.text << "\"";
    }
};

TEST_F(AppendsTest, AppendsAreWrittenIntoTheSameFile) {
    const ino_t inode = inode_of(history);
    for (const char* piece : {" 百度快照：2026-12-1\r\n", "", " 百度收录：100\r\n", "\r\n"}) {
        box.append(piece);
        ASSERT_TRUE(save());
        EXPECT_TRUE(file_holds_box_text());
        EXPECT_EQ(inode_of(history), inode) << "the whole text was saved for \"" << piece << "\"";
    }
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

// What another program does to the file between two appends.
struct Interference {
    const char* what;
    void (*act)(const std::string& path);
};

void PrintTo(const Interference& c, std::ostream* out) {
    *out << c.what;
}

const Interference kInterferences[] = {
    {"bytes changed, size kept",
     [](const std::string& path) {
         wait_for_the_clock_to_pass(path);
         write_at(path, "###", 0);
     }},
    {"bytes changed, the modification time put back",
     [](const std::string& path) {
         const timespec modified = status_of(path).st_mtim;
         wait_for_the_clock_to_pass(path);
         write_at(path, "###", 0);
         set_modification_time(path, modified);
     }},
    {"grown",
     [](const std::string& path) {
         write_at(path, "x", static_cast<off_t>(status_of(path).st_size));
     }},
    {"cut short",
     [](const std::string& path) {
         ASSERT_EQ(::truncate(path.c_str(), status_of(path).st_size - 1), 0);
     }},
    {"modification time changed, bytes kept",
     [](const std::string& path) {
         timespec modified = status_of(path).st_mtim;
         modified.tv_sec -= 60;
         set_modification_time(path, modified);
     }},
    {"replaced by another file with the same bytes",
     [](const std::string& path) {
         const std::optional<std::string> bytes = read_file(path);
         ASSERT_TRUE(bytes);
         write_file(path + ".other", *bytes);
         std::filesystem::rename(path + ".other", path);
     }},
    {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
};

class AppendAfterInterference : public AppendsTest,
                                public ::testing::WithParamInterface<Interference> {};

TEST_P(AppendAfterInterference, SavesTheWholeTextAndThenAppendsAgain) {
    GetParam().act(history);
    if (HasFatalFailure())
        return;
    const std::optional<ino_t> inode_before =
        std::filesystem::exists(history) ? std::optional(inode_of(history)) : std::nullopt;
    box.append(" 百度快照：2026-12-1\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    const ino_t whole_save_inode = inode_of(history);
    EXPECT_NE(std::optional(whole_save_inode), inode_before) << "the piece alone was appended";

    box.append(" 百度收录：100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(inode_of(history), whole_save_inode) << "the next append saved the whole text";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, AppendAfterInterference, ::testing::ValuesIn(kInterferences));

// Changes of the box that are not an append to the text last saved.
struct OtherChange {
    const char* what;
    void (*change)(Box& box, DataFiles& files, const std::string& path);
};

void PrintTo(const OtherChange& c, std::ostream* out) {
    *out << c.what;
}

const OtherChange kOtherChanges[] = {
    {"the last line end deleted",
     [](Box& box, DataFiles&, const std::string&) { box.replace(box.text.size() - 2, 2, ""); }},
    {"a line typed in the middle",
     [](Box& box, DataFiles&, const std::string&) { box.replace(5, 0, "typed\r\n"); }},
    {"a whole text that begins with the old one",
     [](Box& box, DataFiles&, const std::string&) { box.set_text(box.text + "more\r\n"); }},
    {"an append after a change whose save never came",
     [](Box& box, DataFiles&, const std::string&) {
         box.replace(0, 1, "#");
         box.append("more\r\n");
     }},
    {"an append after a save of the same path with no change",
     [](Box& box, DataFiles& files, const std::string& path) {
         ASSERT_TRUE(files.save_text(path, box.text));
         box.append("more\r\n");
     }},
};

class SaveOfAnotherChange : public AppendsTest,
                            public ::testing::WithParamInterface<OtherChange> {};

TEST_P(SaveOfAnotherChange, WritesTheWholeText) {
    GetParam().change(box, files, history);
    const ino_t inode_before = inode_of(history);
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_NE(inode_of(history), inode_before) << "the change was written in place";
}

INSTANTIATE_TEST_SUITE_P(Changes, SaveOfAnotherChange, ::testing::ValuesIn(kOtherChanges));

TEST_F(AppendsTest, AnAppendToAFileInTheOpenFileTableFailsAndTheNextChangeSavesWhole) {
    const std::string saved = box.text;
    EXPECT_EQ(files.load_data_file(history), saved);
    box.append(" 百度快照：2026-12-1\r\n");
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file(history), saved);

    files.close_all_data_files();
    const ino_t inode_before = inode_of(history);
    box.append(" 百度收录：100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_NE(inode_of(history), inode_before) << "appended after a failed save";
}

TEST_F(AppendsTest, AFileReplacedByADirectoryIsLeftAloneAndTheNextChangeSavesWhole) {
    std::filesystem::remove(history);
    ASSERT_TRUE(std::filesystem::create_directory(history));
    write_file(history + "/inside.txt", "inside");
    box.append(" 百度快照：2026-12-1\r\n");
    EXPECT_FALSE(save());
    EXPECT_TRUE(std::filesystem::is_directory(history));
    EXPECT_EQ(names_in(history), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(read_file(history + "/inside.txt"), "inside");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});

    std::filesystem::remove_all(history);
    box.append(" 百度收录：100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
}

TEST_F(AppendsTest, AnAppendInARemovedFolderFailsAndTheNextChangeSavesWhole) {
    std::filesystem::remove_all(data);
    box.append(" 百度快照：2026-12-1\r\n");
    EXPECT_FALSE(save());
    EXPECT_FALSE(std::filesystem::exists(data));

    ASSERT_TRUE(std::filesystem::create_directory(data));
    box.append(" 百度收录：100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
}

TEST_F(AppendsTest, AnAppendToAFileMadeReadOnlyFailsAndLeavesIt) {
    const std::string saved = box.text;
    testing::make_read_only(history);
    box.append(" 百度快照：2026-12-1\r\n");
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file(history), saved);
    EXPECT_EQ(status_of(history).st_mode & 07777, 0444u);
}

TEST_F(AppendsTest, AnAppendWhileAnotherWriterHoldsTheFileFailsAndTheNextChangeSavesWhole) {
    const std::string saved = box.text;
    {
        // Another writer's lock, taken as an in-place save takes it.
        const int other = ::open(history.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        box.append(" 百度快照：2026-12-1\r\n");
        EXPECT_FALSE(save());
        EXPECT_EQ(read_file(history), saved);
        ::close(other);
    }
    const ino_t inode_before = inode_of(history);
    box.append(" 百度收录：100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_NE(inode_of(history), inode_before) << "appended after a failed save";
}

// A file with a second name is written in place by the whole-text save too; its appends
// stay appends and both names show them.
TEST_F(AppendsTest, AFileWithTwoNamesTakesAppendsUnderBoth) {
    const std::string other_name = folder / "pr2-link.txt";
    std::filesystem::create_hard_link(history, other_name);
    box.append(" 百度快照：2026-12-1\r\n");
    ASSERT_TRUE(save());  // the link changed the file's status: saved whole, in place
    box.append(" 百度收录：100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(read_file(other_name), box.text);
    EXPECT_EQ(inode_of(other_name), inode_of(history));
}

}  // namespace
}  // namespace zerlith
