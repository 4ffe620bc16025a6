// Crash safety of the data files where POSIX has cases of its own: a file with a second
// name, which a save keeps by writing it in place; read-only bits; and writes that fail
// part-way because the process may write no more (RLIMIT_FSIZE, as a full disk fails them: a
// short write, then an error). The cases of both builds are data_file_crash_safety_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "save_stream.h"
#include "save_stream_reports.h"
#include "saving_child.h"
#include "shell/data_files/data_files.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using namespace testing;

// A file with a second name is saved in place, which a kill can cut short. Saved as a
// history grows, by appends, it holds the last text saved, or that text followed by part of
// the piece being appended: never less, never anything else.
void run_append_round(std::uint64_t seed, std::mt19937_64& random, bool& cut_short) {
    TempFolder folder;
    const std::string data = folder / "data";
    const std::string target = data + "/pr.txt";
    const std::string other_name = folder / "pr-link.txt";
    ASSERT_TRUE(std::filesystem::create_directory(data));
    write_file(target, "");
    std::filesystem::create_hard_link(target, other_name);

    const auto child = start_saving_child({"appends", target, std::to_string(seed)});
    ASSERT_TRUE(child->started());
    std::uniform_int_distribution<int> run_microseconds(0, 300'000);
    std::this_thread::sleep_for(std::chrono::microseconds(run_microseconds(random)));
    const std::optional<Reports> reports = kill_and_collect(*child);
    ASSERT_TRUE(reports);

    const std::uint64_t saved = reports->saved.value_or(0);
    const std::optional<std::string> content = read_file(target);
    ASSERT_TRUE(content);
    const std::string next = append_text(seed, saved + 1);
    const std::size_t least = saved * kAppendPieceBytes;
    const std::size_t most = save_in_progress(*reports) ? next.size() : least;
    EXPECT_TRUE(content->size() >= least && content->size() <= most &&
                next.compare(0, content->size(), *content) == 0)
        << "the file holds " << content->size() << " bytes; " << saved << " pieces were saved ("
        << least << " bytes), " << most << " bytes at most";
    cut_short = content->size() != least && content->size() != next.size();
    EXPECT_TRUE(read_file(other_name) == content) << "the other name shows another file";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

TEST(DataFileCrashSafety, AnAppendSavedInPlaceAndKilledLeavesTheOldTextAndPartOfThePiece) {
    constexpr int kAppendRounds = 20;
    const std::uint64_t base_seed = std::random_device{}();
    SCOPED_TRACE("base seed " + std::to_string(base_seed));
    std::mt19937_64 random(base_seed);
    int cut_short = 0;
    for (int round = 0; round < kAppendRounds; ++round) {
        const std::uint64_t seed = base_seed * 1000 + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("round " + std::to_string(round) + ", stream seed " + std::to_string(seed));
        bool this_cut_short = false;
        run_append_round(seed, random, this_cut_short);
        if (HasFatalFailure())
            return;
        cut_short += this_cut_short ? 1 : 0;
    }
    std::printf("%d rounds: %d killed while a piece was half written\n", kAppendRounds, cut_short);
}

TEST_F(FailedSave, OverAFileReadOnlyByItsBits) {
    write_file(target, old_text);
    make_read_only(target);
    EXPECT_FALSE(DataFiles().save_text(target, new_text));
    EXPECT_TRUE(holds_text(read_file(target), 1, 0));
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
}

// The child may write files of 64 KiB at most, and the text is at least 1 MiB.
constexpr std::size_t kWriteLimit = 64 * 1024;

// Runs the child in mode `arguments` to its end: its standard output, and whether it ended
// with status 0 (3: the save it was to fail reported success).
std::string run_limited_child(const std::vector<std::string>& arguments, bool& succeeded) {
    const auto child = start_saving_child(arguments);
    const std::string output = child->read_to_end();
    const ExitStatus status = child->wait_for_end();
    succeeded = status.succeeded();
    if (!succeeded)
        ADD_FAILURE() << status.describe() << "\n" << output;
    return output;
}

TEST_F(FailedSave, WhenWritingFailsPartWay) {
    const std::string small_old_text = "an old text\r\n";
    write_file(target, small_old_text);
    bool succeeded = false;
    run_limited_child({"limited", target, std::to_string(kWriteLimit), "1"}, succeeded);
    ASSERT_TRUE(succeeded);
    const std::optional<std::string> content = read_file(target);
    ASSERT_TRUE(content);
    // Compared whole, printed by size: a failure would otherwise print a megabyte.
    EXPECT_TRUE(*content == small_old_text) << "the file holds " << content->size() << " bytes";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

TEST_F(FailedSave, WhenWritingFailsPartWayWithNoOldFile) {
    bool succeeded = false;
    run_limited_child({"limited", target, std::to_string(kWriteLimit), "1"}, succeeded);
    ASSERT_TRUE(succeeded);
    EXPECT_EQ(names_in(data), std::vector<std::string>{});
}

// An append that fails part-way cuts the file back to the text saved before, and the next
// change saves the whole text: a new file.
TEST_F(FailedSave, AnAppendThatFailsPartWay) {
    bool succeeded = false;
    const std::string output =
        run_limited_child({"append-limited", target, std::to_string(kWriteLimit)}, succeeded);
    ASSERT_TRUE(succeeded);
    std::istringstream lines(output);
    std::string word;
    std::string whole_inode;
    int appended = -1;
    std::string size_after_append;
    int next_saved = -1;
    std::string next_inode;
    lines >> word >> whole_inode >> word >> appended >> size_after_append >> word >> next_saved >>
        next_inode;
    ASSERT_TRUE(lines) << output;
    const std::string short_old_text = "an old text\r\n";
    EXPECT_EQ(appended, 0) << "the append beyond the limit reported success";
    EXPECT_EQ(size_after_append, std::to_string(short_old_text.size()));
    EXPECT_EQ(next_saved, 1);
    EXPECT_NE(next_inode, whole_inode) << "the next change was appended, not saved whole";
    const std::optional<std::string> content = read_file(target);
    EXPECT_TRUE(content ==
                short_old_text + std::string(2 * kWriteLimit, 'x') + "the next piece\r\n")
        << (content ? std::to_string(content->size()) + " bytes" : "no file");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

}  // namespace
}  // namespace zerlith
