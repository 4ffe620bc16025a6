// A box's append is saved as its piece alone, into the same file, when nothing else has
// happened to the file since the last save; anything else takes the save of the whole text.
// A file that another program holds, has made read-only or has put a directory in place of
// is not written, and the next change after that saves the whole text. Both builds run these
// cases, each through its own calls (data_file_appends.h).
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "data_file_appends.h"

namespace zerlith::testing {

void PrintTo(const Holder& holder, std::ostream* out) {
    *out << holder.what;
}

namespace {

// Two report lines to append.
std::string snapshot() {
    return gbk(" 百度快照：2026-12-1\r\n");
}
std::string pages() {
    return gbk(" 百度收录：100\r\n");
}

// A test name from a case's words: letters and digits kept, the rest made '_'.
std::string name_of(const char* what) {
    std::string name = what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

TEST_F(AppendsTest, AppendsAreWrittenIntoTheSameFile) {
    const std::optional<std::uint64_t> number = file_number_of(history);
    ASSERT_TRUE(number);
    for (const std::string& piece : {snapshot(), std::string(), pages(), std::string("\r\n")}) {
        box.append(piece);
        ASSERT_TRUE(save());
        EXPECT_TRUE(file_holds_box_text());
        EXPECT_EQ(file_number_of(history), number)
            << "the whole text was saved for \"" << piece << "\"";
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
    {"bytes changed, the last write time put back",
     [](const std::string& path) {
         const std::uint64_t written = last_write_time(path);
         wait_for_the_clock_to_pass(path);
         write_at(path, "###", 0);
         set_last_write_time(path, written);
     }},
    {"grown", [](const std::string& path) { write_at(path, "x", size_of(path)); }},
    {"cut short", [](const std::string& path) { cut_to(path, size_of(path) - 1); }},
    {"last write time changed, bytes kept",
     [](const std::string& path) {
         set_last_write_time(path, a_minute_before(last_write_time(path)));
     }},
    {"replaced by another file with the same bytes",
     [](const std::string& path) {
         const std::optional<std::string> bytes = read_file(path);
         ASSERT_TRUE(bytes);
         write_file(path + ".other", *bytes);
         move_over(path + ".other", path);
     }},
    {"removed", [](const std::string& path) { remove_file(path); }},
};

class AppendAfterInterference : public AppendsTest,
                                public ::testing::WithParamInterface<Interference> {};

TEST_P(AppendAfterInterference, SavesTheWholeTextAndThenAppendsAgain) {
    GetParam().act(history);
    if (HasFatalFailure())
        return;
    const std::optional<std::uint64_t> number_before = file_number_of(history);
    box.append(snapshot());
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    const std::optional<std::uint64_t> whole_save_number = file_number_of(history);
    EXPECT_NE(whole_save_number, number_before) << "the piece alone was appended";

    box.append(pages());
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(file_number_of(history), whole_save_number) << "the next append saved the whole text";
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
    const std::optional<std::uint64_t> number_before = file_number_of(history);
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_NE(file_number_of(history), number_before) << "the change was written in place";
}

INSTANTIATE_TEST_SUITE_P(Changes, SaveOfAnotherChange, ::testing::ValuesIn(kOtherChanges));

// After a failed append the next change saves the whole text, into a new file.
void expect_the_next_change_saved_whole(AppendsTest& test) {
    const std::optional<std::uint64_t> number_before = file_number_of(test.history);
    test.box.append(pages());
    ASSERT_TRUE(test.save());
    EXPECT_TRUE(test.file_holds_box_text());
    EXPECT_NE(file_number_of(test.history), number_before) << "appended after a failed save";
    EXPECT_EQ(names_in(test.data), std::vector<std::string>{"pr2.txt"});
}

TEST_F(AppendsTest, AnAppendToAFileInTheOpenFileTableFailsAndTheNextChangeSavesWhole) {
    const std::string saved = box.text;
    EXPECT_EQ(files.load_data_file(history), saved);
    box.append(snapshot());
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file(history), saved);

    files.close_all_data_files();
    expect_the_next_change_saved_whole(*this);
}

// Another program holding the file keeps the append from writing it; the next change after
// it lets go saves the whole text.
class AppendWhileHeld : public AppendsTest, public ::testing::WithParamInterface<Holder> {};

TEST_P(AppendWhileHeld, FailsAndTheNextChangeSavesWhole) {
    const std::string saved = box.text;
    {
        const std::unique_ptr<FileHold> hold = GetParam().hold(history);
        ASSERT_TRUE(hold);
        box.append(snapshot());
        EXPECT_FALSE(save());
    }
    EXPECT_EQ(read_file(history), saved);  // read once let go: a holder may let nobody read
    expect_the_next_change_saved_whole(*this);
}

INSTANTIATE_TEST_SUITE_P(Holders, AppendWhileHeld, ::testing::ValuesIn(holders()),
                         [](const ::testing::TestParamInfo<Holder>& holder) {
                             return name_of(holder.param.what);
                         });

TEST_F(AppendsTest, AnAppendToAFileMadeReadOnlyFailsAndLeavesIt) {
    const std::string saved = box.text;
    set_read_only(history);
    box.append(snapshot());
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file(history), saved);
    EXPECT_TRUE(is_read_only(history));
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});

    set_writable(history);
    box.append(pages());
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
}

TEST_F(AppendsTest, AFileReplacedByADirectoryIsLeftAloneAndTheNextChangeSavesWhole) {
    remove_file(history);
    ASSERT_TRUE(create_folder(history));
    write_file(path_in(history, "inside.txt"), "inside");
    box.append(snapshot());
    EXPECT_FALSE(save());
    EXPECT_TRUE(is_folder(history));
    EXPECT_EQ(names_in(history), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(read_file(path_in(history, "inside.txt")), "inside");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});

    remove_tree(history);
    box.append(pages());
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
}

TEST_F(AppendsTest, AnAppendInARemovedFolderFailsAndTheNextChangeSavesWhole) {
    remove_tree(data);
    box.append(snapshot());
    EXPECT_FALSE(save());
    EXPECT_FALSE(exists(data));

    ASSERT_TRUE(create_folder(data));
    box.append(pages());
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_holds_box_text());
}

// A box loaded from its file at the next start of the program: the text counts as saved from
// the stamp the load took through its own handle, so the box's first append is written into
// the loaded file; another program's change after the read, before or after the box has
// taken the text, saves the whole text.
struct AppendsAfterALoad : AppendsTest {
    DataFiles restarted;

    std::optional<FileStamp> load() {
        DataFiles::LoadedText loaded = restarted.load_with_stamp(history);
        box = Box{};
        box.set_text(loaded.text);
        return loaded.read_as;
    }
    void take(const FileStamp& read_as) {
        restarted.take_loaded_as_saved(history, read_as, box.change.number);
        restarted.close_all_data_files();
    }
    bool save_after_load() { return restarted.save_change(history, box.text, box.change); }
};

TEST_F(AppendsAfterALoad, TheFirstAppendIsWrittenIntoTheLoadedFile) {
    const std::optional<std::uint64_t> number = file_number_of(history);
    const std::optional<FileStamp> read_as = load();
    ASSERT_TRUE(read_as);
    take(*read_as);
    box.append(snapshot());
    ASSERT_TRUE(save_after_load());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(file_number_of(history), number) << "the whole text was saved";
}

TEST_F(AppendsAfterALoad, AFileGrownBetweenTheReadAndTheBoxTakingItIsSavedWhole) {
    const std::optional<FileStamp> read_as = load();
    ASSERT_TRUE(read_as);
    write_at(history, "x", size_of(history));
    take(*read_as);
    box.append(snapshot());
    ASSERT_TRUE(save_after_load());
    EXPECT_TRUE(file_holds_box_text());
}

class AppendAfterALoadAndInterference : public AppendsAfterALoad,
                                        public ::testing::WithParamInterface<Interference> {};

TEST_P(AppendAfterALoadAndInterference, SavesTheWholeText) {
    const std::optional<FileStamp> read_as = load();
    ASSERT_TRUE(read_as);
    take(*read_as);
    GetParam().act(history);
    if (HasFatalFailure())
        return;
    box.append(snapshot());
    ASSERT_TRUE(save_after_load());
    EXPECT_TRUE(file_holds_box_text());
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr2.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, AppendAfterALoadAndInterference,
                         ::testing::ValuesIn(kInterferences));

}  // namespace
}  // namespace zerlith::testing
