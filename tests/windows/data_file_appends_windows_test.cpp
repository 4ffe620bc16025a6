// A box's append is saved on Windows as its piece alone, into the same file, while the file
// is as the last save left it: the same volume and file index, size, last write and change
// times. Anything that another program did to the file in between takes the save of the
// whole text; a file that another program holds, shared or not, is not written.
//
// Which way a save went shows in the file itself: the whole text replaces the file by a new
// one (another file index), while an append writes into the file that is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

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

// A box's text and its changes, numbered as a box numbers them.
struct Box {
    Text text;
    TextChange change;

    // Each change takes the next number, and an append records where its piece starts, taken
    // before the piece is added. For example, an append to a 20-byte text gets {n + 1, 20}.
    void append(const std::string& piece) {
        change = {change.number + 1, text.size()};
        text += piece;
    }
    void set_text(const std::string& whole) {
        // No start offset marks a change of the whole text rather than an append.
        change = {change.number + 1, std::nullopt};
        text = whole;
    }
};

// Owns a handle to an existing file that lets others read, write and delete it, and closes it on
// destruction. A failed open is only reported, and the handle stays INVALID_HANDLE_VALUE.
class OpenFile {
  public:
    OpenFile(const std::string& path, DWORD access)
        : handle_(CreateFileW(testing::call_path(path).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path << ": error " << GetLastError();
    }
    ~OpenFile() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

BY_HANDLE_FILE_INFORMATION information_of(const std::string& path) {
    const OpenFile file(path, 0);
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(file.get(), &information)) << path;
    return information;
}

// A removed file yields nullopt, which compares unequal to any index it had before.
std::optional<std::uint64_t> file_index_of(const std::string& path) {
    if (!testing::exists(path))
        return std::nullopt;
    const BY_HANDLE_FILE_INFORMATION information = information_of(path);
    return (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
}

std::uint64_t size_of(const std::string& path) {
    const BY_HANDLE_FILE_INFORMATION information = information_of(path);
    return (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
}

// Joins a FILETIME's halves into one count of 100 ns ticks, so that times compare as plain
// numbers.
std::uint64_t ticks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// Waits until the file system's clock has moved on from the file's last write, so that
// whatever is written next gets another time: a probe beside it is written until its time
// is later.
void wait_for_the_clock_to_pass(const std::string& path) {
    const std::string probe = path + ".clock";
    const std::uint64_t file_time = ticks(information_of(path).ftLastWriteTime);
    for (;;) {
        write_file(probe, "tick");
        if (ticks(information_of(probe).ftLastWriteTime) > file_time)
            break;
    }
    DeleteFileW(testing::call_path(probe).c_str());
}

// Writes in place without truncating, so an offset equal to the file's size grows the file.
void write_at(const std::string& path, const std::string& bytes, std::uint64_t offset) {
    const OpenFile file(path, GENERIC_WRITE);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    ASSERT_TRUE(SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
    DWORD wrote = 0;
    ASSERT_TRUE(
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
    ASSERT_EQ(wrote, bytes.size());
}

// Only the last write time is set; the null pointers leave the creation and access times as they
// were.
void set_last_write_time(const std::string& path, const FILETIME& time) {
    const OpenFile file(path, FILE_WRITE_ATTRIBUTES);
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &time)) << GetLastError();
}

struct AppendsOnShareModes : ::testing::Test {
    WindowsTempFolder folder;
    DataFiles files;
    std::string data = folder / "data";
    std::string history = data + "\\pr2.txt";
    Box box;

    // Saves the box's first text whole and then one append, so each test starts from a file that
    // an append left.
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(testing::call_path(data).c_str(), nullptr));
        box.set_text(
            "=== a.com ===\r\n PR\xa3\xba"
            "3\r\n");
        ASSERT_TRUE(save());
        box.append(
            " \xb0\xd9\xb6\xc8\xc8\xa8\xd6\xd8\xa3\xba"
            "2\r\n");  // 百度权重：2
        ASSERT_TRUE(save());
    }

    // Every save passes the whole text together with the latest change. The tests tell which way
    // the save went from the file index.
    bool save() { return files.save_change(history, box.text, box.change); }

    ::testing::AssertionResult file_holds_box_text() const {
        // On a mismatch, prints both texts, or "nothing" when read_file gave no value.
        const std::optional<std::string> content = read_file(history);
        if (content == box.text)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the file holds " << (content ? "\"" + *content + "\"" : "nothing")
               << ", the box \"" << box.text << "\"";
    }
};

TEST_F(AppendsOnShareModes, AppendsAreWrittenIntoTheSameFile) {
    const std::optional<std::uint64_t> index = file_index_of(history);
    ASSERT_TRUE(index);
    // Includes an empty piece: an append of nothing must still leave the file and its index as
    // they are.
    for (const char* piece : {" snapshot 2026-12-1\r\n", "", " pages 100\r\n", "\r\n"}) {
        box.append(piece);
        ASSERT_TRUE(save());
        EXPECT_TRUE(file_holds_box_text());
        EXPECT_EQ(file_index_of(history), index)
            << "the whole text was saved for \"" << piece << "\"";
    }
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

// What another program does to the file between two appends.
struct Interference {
    const char* what;
    void (*act)(const std::string& path);
};

// Lets gtest name each case by its description rather than printing the struct's bytes.
void PrintTo(const Interference& c, std::ostream* out) {
    *out << c.what;
}

const Interference kInterferences[] = {
    {"bytes changed, size kept",
     [](const std::string& path) {
         // Without the wait, the rewrite could fall in the same clock tick as the last save and
         // leave the last write time as it was.
         wait_for_the_clock_to_pass(path);
         write_at(path, "###", 0);
     }},
    {"bytes changed, the last write time put back",
     [](const std::string& path) {
         // The time is taken before the write and put back after it, so the size and last write
         // time again match the last save while the bytes differ.
         const FILETIME written = information_of(path).ftLastWriteTime;
         wait_for_the_clock_to_pass(path);
         write_at(path, "###", 0);
         set_last_write_time(path, written);
     }},
    {"grown", [](const std::string& path) { write_at(path, "x", size_of(path)); }},
    {"cut short",
     [](const std::string& path) {
         const OpenFile file(path, GENERIC_WRITE);
         LARGE_INTEGER end{};
         // The file holds SetUp's text, so size_of - 1 cannot wrap around; this drops the last
         // byte.
         end.QuadPart = static_cast<LONGLONG>(size_of(path) - 1);
         ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
         ASSERT_TRUE(SetEndOfFile(file.get()));
     }},
    {"last write time changed, bytes kept",
     [](const std::string& path) {
         FILETIME written = information_of(path).ftLastWriteTime;
         written.dwHighDateTime -= 1;  // some seven minutes earlier
         set_last_write_time(path, written);
     }},
    {"replaced by another file with the same bytes",
     [](const std::string& path) {
         // Same bytes and size, but the new file moved over the old one has another file index.
         const std::optional<std::string> bytes = read_file(path);
         ASSERT_TRUE(bytes);
         write_file(path + ".other", *bytes);
         ASSERT_TRUE(MoveFileExW(testing::call_path(path + ".other").c_str(),
                                 testing::call_path(path).c_str(), MOVEFILE_REPLACE_EXISTING));
     }},
    {"removed",
     [](const std::string& path) { ASSERT_TRUE(DeleteFileW(testing::call_path(path).c_str())); }},
};

class AppendAfterInterference : public AppendsOnShareModes,
                                public ::testing::WithParamInterface<Interference> {};

TEST_P(AppendAfterInterference, SavesTheWholeTextAndThenAppendsAgain) {
    GetParam().act(history);
    if (HasFatalFailure())
        return;
    // The index is taken after the interference; in the removed case it is nullopt.
    const std::optional<std::uint64_t> index_before = file_index_of(history);
    box.append(" snapshot 2026-12-1\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    const std::optional<std::uint64_t> whole_save_index = file_index_of(history);
    // A whole save replaces the file with a new one, so the index must differ from the one before.
    EXPECT_NE(whole_save_index, index_before) << "the piece alone was appended";

    box.append(" pages 100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    // The whole save now counts as the last save, so the next append writes into that new file and
    // keeps its index.
    EXPECT_EQ(file_index_of(history), whole_save_index) << "the next append saved the whole text";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, AppendAfterInterference, ::testing::ValuesIn(kInterferences));

// Another program holding the file, sharing it or not, keeps the append from writing it;
// the next change after it lets go saves the whole text.
class AppendWhileHeldElsewhere : public AppendsOnShareModes,
                                 public ::testing::WithParamInterface<Sharing> {};

TEST_P(AppendWhileHeldElsewhere, FailsAndTheNextChangeSavesWhole) {
    const std::string saved = box.text;
    {
        // Held for this block only; the holder lets go at the closing brace, before the next save.
        FileHeldElsewhere holder(history, GetParam());
        ASSERT_TRUE(holder.held());
        box.append(" snapshot 2026-12-1\r\n");
        EXPECT_FALSE(save());
    }
    EXPECT_EQ(read_file(history), saved);  // a holder that shares nothing lets nobody read
    const std::optional<std::uint64_t> index_before = file_index_of(history);
    box.append(" pages 100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    // The failed append leaves the saved state behind the box, so the next change must be saved
    // whole into a new file.
    EXPECT_NE(file_index_of(history), index_before) << "appended after a failed save";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

INSTANTIATE_TEST_SUITE_P(Holders, AppendWhileHeldElsewhere,
                         ::testing::Values(Sharing::nothing, Sharing::reading_and_writing),
                         [](const ::testing::TestParamInfo<Sharing>& holder) {
                             // gtest test names must be identifiers, so each sharing mode gets a
                             // name without spaces.
                             return holder.param == Sharing::nothing ? "SharingNothing"
                                                                     : "SharingReadingAndWriting";
                         });

TEST_F(AppendsOnShareModes, AnAppendToAFileInTheOpenFileTableFailsAndTheNextChangeSavesWhole) {
    const std::string saved = box.text;
    // The load keeps the file in this program's open-file table until close_all_data_files, and
    // that refuses the append.
    EXPECT_EQ(files.load_data_file(history), saved);
    box.append(" snapshot 2026-12-1\r\n");
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file(history), saved);

    files.close_all_data_files();
    const std::optional<std::uint64_t> index_before = file_index_of(history);
    box.append(" pages 100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_NE(file_index_of(history), index_before) << "appended after a failed save";
}

TEST_F(AppendsOnShareModes, AnAppendToAFileMadeReadOnlyFailsAndLeavesIt) {
    const std::string saved = box.text;
    ASSERT_TRUE(SetFileAttributesW(testing::call_path(history).c_str(), FILE_ATTRIBUTE_READONLY));
    box.append(" snapshot 2026-12-1\r\n");
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file(history), saved);
    // The failed save leaves the read-only attribute set rather than clearing it to write.
    EXPECT_NE(GetFileAttributesW(testing::call_path(history).c_str()) & FILE_ATTRIBUTE_READONLY,
              0u);
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});

    // Clearing read-only again lets the next change through, and that change is saved whole.
    ASSERT_TRUE(SetFileAttributesW(testing::call_path(history).c_str(), FILE_ATTRIBUTE_NORMAL));
    box.append(" pages 100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
}

TEST_F(AppendsOnShareModes, AFileReplacedByADirectoryIsLeftAloneAndTheNextChangeSavesWhole) {
    ASSERT_TRUE(DeleteFileW(testing::call_path(history).c_str()));
    ASSERT_TRUE(CreateDirectoryW(testing::call_path(history).c_str(), nullptr));
    write_file(history + "\\inside.txt", "inside");
    box.append(" snapshot 2026-12-1\r\n");
    // The failed save neither removes the directory nor touches what is inside it.
    EXPECT_FALSE(save());
    EXPECT_NE(GetFileAttributesW(testing::call_path(history).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              0u);
    EXPECT_EQ(names_in(history), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(read_file(history + "\\inside.txt"), "inside");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});

    // RemoveDirectoryW needs an empty directory, so inside.txt is deleted first.
    ASSERT_TRUE(DeleteFileW(testing::call_path((history + "\\inside.txt")).c_str()));
    ASSERT_TRUE(RemoveDirectoryW(testing::call_path(history).c_str()));
    box.append(" pages 100\r\n");
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
}

// A box loaded from its file at the next start of the program: the text counts as saved from
// the stamp the load took through its own handle, so the box's first append is written into
// the loaded file; another program's change after the read, before or after the box has
// taken the text, saves the whole text.
struct AppendsAfterALoad : AppendsOnShareModes {
    DataFiles restarted;

    // Starts a fresh box whose only change is the loaded text as a whole. read_as is the stamp
    // taken through the load's own handle, or nullopt.
    std::optional<FileStamp> load() {
        DataFiles::LoadedText loaded = restarted.load_with_stamp(history);
        box = Box{};
        box.set_text(loaded.text);
        return loaded.read_as;
    }
    void take(const FileStamp& read_as) {
        // Marks the loaded text as saved under the box's current change number with the load's
        // stamp. The file is then closed so later saves are not refused by the open-file table.
        restarted.take_loaded_as_saved(history, read_as, box.change.number);
        restarted.close_all_data_files();
    }
    bool save_after_load() { return restarted.save_change(history, box.text, box.change); }
};

TEST_F(AppendsAfterALoad, TheFirstAppendIsWrittenIntoTheLoadedFile) {
    const std::optional<std::uint64_t> index = file_index_of(history);
    const std::optional<FileStamp> read_as = load();
    ASSERT_TRUE(read_as);
    take(*read_as);
    box.append(" snapshot 2026-12-1\r\n");
    ASSERT_TRUE(save_after_load());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(file_index_of(history), index) << "the whole text was saved";
}

TEST_F(AppendsAfterALoad, AFileGrownBetweenTheReadAndTheBoxTakingItIsSavedWhole) {
    const std::optional<FileStamp> read_as = load();
    ASSERT_TRUE(read_as);
    // The growth comes after the stamp was read but before take, so the file no longer matches
    // read_as and the append must become a whole save.
    write_at(history, "x", size_of(history));
    take(*read_as);
    box.append(" snapshot 2026-12-1\r\n");
    ASSERT_TRUE(save_after_load());
    EXPECT_TRUE(file_holds_box_text());
}

class AppendAfterALoadAndInterference : public AppendsAfterALoad,
                                        public ::testing::WithParamInterface<Interference> {};

TEST_P(AppendAfterALoadAndInterference, SavesTheWholeText) {
    const std::optional<FileStamp> read_as = load();
    ASSERT_TRUE(read_as);
    take(*read_as);
    // The interference happens after take, so the stamp that take recorded no longer matches the
    // file.
    GetParam().act(history);
    if (HasFatalFailure())
        return;
    box.append(" snapshot 2026-12-1\r\n");
    ASSERT_TRUE(save_after_load());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, AppendAfterALoadAndInterference,
                         ::testing::ValuesIn(kInterferences));

}  // namespace
}  // namespace zerlith
