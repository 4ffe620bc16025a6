#pragma once
// The appends' cases that both builds run (data_file_appends_test.cpp): a box's text and
// its changes, the data folder they are saved in, and what each build does its own way:
// which file stands at a path, and how another program changes a file, holds it or makes it
// read-only between two saves. The POSIX calls are in data_file_appends_posix.cpp, the
// Windows calls in tests/windows/data_file_appends_windows.cpp; each of them also holds the
// cases that only its platform has.
//
// Which way a save went shows in the file itself: the whole text puts a new file in the old
// one's place (another inode, another file index), while an append writes into the file that
// is there.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/data_files/data_files.h"
#include "support/files.h"
#include "support/gbk.h"

namespace zerlith::testing {

// The number that tells the file at `path` from every other (inode, file index), or nullopt
// when nothing stands there.
std::optional<std::uint64_t> file_number_of(const std::string& path);

std::uint64_t size_of(const std::string& path);

// Another program's writes: bytes over the file at `offset`, the file cut to `size`.
void write_at(const std::string& path, const std::string& bytes, std::uint64_t offset);
void cut_to(const std::string& path, std::uint64_t size);

// The file's last write time in the platform's own unit (nanoseconds, 100 ns ticks), and the
// same time set back.
std::uint64_t last_write_time(const std::string& path);
void set_last_write_time(const std::string& path, std::uint64_t time);
std::uint64_t a_minute_before(std::uint64_t time);

// Waits until the file system's clock has moved on from the times of the file that an append
// compares, so that whatever is written next gets another time: a probe beside it is written
// until its time is later.
void wait_for_the_clock_to_pass(const std::string& path);

// Puts the file `from` in the place of `to`, as a rename over it does; removes a file.
void move_over(const std::string& from, const std::string& to);
void remove_file(const std::string& path);

bool is_folder(const std::string& path);

// The read-only mark of the platform (no write permission for anyone, the read-only
// attribute): set, seen as set, taken off.
void set_read_only(const std::string& path);
bool is_read_only(const std::string& path);
void set_writable(const std::string& path);

// Another program holding a file, for as long as this object lives.
class FileHold {
  public:
    virtual ~FileHold() = default;
};

// A way another program holds a file here that keeps an append out of it.
struct Holder {
    const char* what;
    // Holds the file; nullptr, with a failure added, when it could not.
    std::unique_ptr<FileHold> (*hold)(const std::string& path);
};

// Every such way on this platform.
const std::vector<Holder>& holders();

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

// A history in data/ whose box has saved its text whole and then one append.
struct AppendsTest : ::testing::Test {
    ScratchFolder folder;
    DataFiles files;
    std::string data = folder / "data";
    std::string history = path_in(data, "pr2.txt");
    Box box;

    void SetUp() override {
        ASSERT_TRUE(create_folder(data));
        box.set_text(gbk("=== a.com ===\r\n PR：3\r\n"));
        ASSERT_TRUE(save());
        box.append(gbk(" 百度权重：2\r\n"));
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

}  // namespace zerlith::testing
