// Saves are crash-safe: a save killed at any moment leaves the data file with its old text or
// its new one whole, and at most its temporary file beside it, which the next save of the
// file takes away; a save that fails leaves the file as it was and no temporary file.
//
// A real child process (save_stream_child) saves a stream of large texts, or a history grown
// by appends with now and then a whole new text, over data/pr.txt until it is killed with
// SIGKILL; the file it leaves is then checked against the texts the
// child reported to have begun and finished saving.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "save_stream.h"
#include "save_stream_reports.h"
#include "shell/data_files/data_files.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::append_text;
using testing::history_change_is_append;
using testing::history_text;
using testing::HistoryRoundOutcome;
using testing::is_allowed_history_state;
using testing::kAppendPieceBytes;
using testing::names_in;
using testing::parse_reports;
using testing::read_file;
using testing::Reports;
using testing::save_in_progress;
using testing::stream_index_named_by;
using testing::stream_text;
using testing::TempFolder;
using testing::write_file;

constexpr const char* kChildProgram = ZERLITH_SAVE_STREAM_CHILD;
constexpr int kRounds = 50;

// A child still running when the test is done with it (a failed assertion) is killed and
// waited for, so none outlives the test.
using testing::ChildProcess;

std::unique_ptr<ChildProcess> spawn_child(const std::vector<std::string>& arguments) {
    auto child = std::make_unique<ChildProcess>(ChildProcess::Options{.program = kChildProgram,
                                                                      .arguments = arguments,
                                                                      .environment = {},
                                                                      .working_directory = {},
                                                                      .error_file = {}});
    if (!child->started())
        ADD_FAILURE() << "cannot start " << kChildProgram;
    return child;
}

// Whether the file's bytes are exactly text `index` of the stream (absent for nullopt), and
// if not, what they are instead; never the bytes themselves, which run to megabytes.
::testing::AssertionResult holds_text(const std::optional<std::string>& content, std::uint64_t seed,
                                      std::optional<std::uint64_t> index) {
    if (!index) {
        if (!content)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the file exists (" << content->size() << " bytes) though no save had finished";
    }
    if (!content)
        return ::testing::AssertionFailure() << "the file is missing; expected text " << *index;
    const std::string expected = stream_text(seed, *index);
    if (*content == expected)
        return ::testing::AssertionSuccess();
    const auto named = stream_index_named_by(*content, seed);
    std::size_t first_difference = 0;
    while (first_difference < content->size() && first_difference < expected.size() &&
           (*content)[first_difference] == expected[first_difference])
        ++first_difference;
    auto failure = ::testing::AssertionFailure();
    failure << "expected text " << *index << " whole (" << expected.size() << " bytes); the file"
            << " holds " << content->size() << " bytes, differing from it at byte "
            << first_difference << ", ";
    if (!named)
        return failure << "and begins with no header of the stream";
    const std::string text_it_names = stream_text(seed, *named);
    return failure << "and begins as text " << *named << " ("
                   << (*content == text_it_names ? "whole" : "not whole") << ")";
}

::testing::AssertionResult holds_one_of(const std::optional<std::string>& content,
                                        std::uint64_t seed, std::optional<std::uint64_t> old_index,
                                        std::uint64_t new_index) {
    if (content && stream_index_named_by(*content, seed) == new_index)
        return holds_text(content, seed, new_index);
    return holds_text(content, seed, old_index);
}

// The names in data/ other than the data file itself.
std::vector<std::string> others_in(const std::string& data_folder) {
    std::vector<std::string> others;
    for (const std::string& name : names_in(data_folder)) {
        if (name != "pr.txt")
            others.push_back(name);
    }
    return others;
}

// The one name a save of pr.txt gives its temporary file.
constexpr const char* kTemporaryName = ".pr.txt.tmp";

bool is_temporary_of_target(const std::string& data_folder, const std::string& name) {
    struct stat status {};
    return name == kTemporaryName && ::lstat((data_folder + "/" + name).c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

enum class KillPoint {
    // After a random while, wherever the child is then.
    AnyMoment,
    // While a save's temporary file stands: the child is stopped at random moments until it
    // is caught so, then killed while stopped.
    InsideASave,
};

// Stops the child at random moments until one falls inside a save, and leaves it stopped;
// false when the child ended before that.
bool stop_inside_a_save(ChildProcess& child, const std::string& data_folder,
                        std::mt19937_64& random) {
    std::uniform_int_distribution<int> pause_microseconds(0, 2000);
    // A save of 1 MiB or more spends most of its time with its temporary file standing; a
    // child that is never caught so in thousands of stops keeps none while it saves.
    constexpr int kStops = 5000;
    for (int stop = 0; stop < kStops; ++stop) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause_microseconds(random)));
        if (!child.stop()) {
            ADD_FAILURE() << "the child ended by itself or cannot be stopped";
            return false;
        }
        if (!others_in(data_folder).empty())
            return true;
        child.resume();
    }
    ADD_FAILURE() << "in " << kStops << " stops the child never had a temporary file beside "
                  << "the target";
    return false;
}

struct RoundOutcome {
    bool killed_inside_a_save = false;
    bool file_absent = false;
};

void run_round(KillPoint point, std::uint64_t seed, std::mt19937_64& random,
               RoundOutcome& outcome) {
    TempFolder folder;
    const std::string data = folder / "data";
    const std::string target = data + "/pr.txt";
    ASSERT_TRUE(std::filesystem::create_directory(data));

    const auto child = spawn_child({"stream", folder.path().string(), std::to_string(seed)});
    ASSERT_TRUE(child->started());
    if (point == KillPoint::AnyMoment) {
        std::uniform_int_distribution<int> run_microseconds(0, 300'000);
        std::this_thread::sleep_for(std::chrono::microseconds(run_microseconds(random)));
    } else {
        std::uniform_int_distribution<int> run_microseconds(0, 150'000);
        std::this_thread::sleep_for(std::chrono::microseconds(run_microseconds(random)));
        ASSERT_TRUE(stop_inside_a_save(*child, data, random));
    }
    ASSERT_TRUE(child->kill());
    const int status = child->wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself, status " << status;
    const Reports reports = parse_reports(child->read_to_end());
    ASSERT_FALSE(reports.failed) << "a save of the stream failed";

    const std::optional<std::string> content = read_file(target);
    const std::vector<std::string> leftovers = others_in(data);
    const std::optional<std::uint64_t> in_progress = save_in_progress(reports);
    outcome.file_absent = !content;
    outcome.killed_inside_a_save = !leftovers.empty();

    // A kill cannot clean up: the save it cut off may leave its temporary file, hidden beside
    // the target, holding the start of the text being saved. Nothing else is ever there.
    ASSERT_LE(leftovers.size(), 1u);
    for (const std::string& name : leftovers) {
        EXPECT_TRUE(is_temporary_of_target(data, name)) << name;
        ASSERT_TRUE(in_progress) << "a temporary file " << name << " outside any save";
        const std::optional<std::string> partial = read_file(data + "/" + name);
        ASSERT_TRUE(partial);
        const std::string being_saved = stream_text(seed, *in_progress);
        EXPECT_TRUE(partial->size() <= being_saved.size() &&
                    being_saved.compare(0, partial->size(), *partial) == 0)
            << "the temporary file " << name << " (" << partial->size()
            << " bytes) is not the start of text " << *in_progress;
    }
    if (point == KillPoint::InsideASave) {
        ASSERT_EQ(leftovers.size(), 1u) << "the child was killed while a temporary file stood";
    }

    if (!leftovers.empty()) {
        // Killed before the rename: the file is still the last saved text.
        EXPECT_TRUE(holds_text(content, seed, reports.saved));
    } else if (in_progress) {
        // Killed while saving, maybe after the rename: the old text or the new one.
        EXPECT_TRUE(holds_one_of(content, seed, reports.saved, *in_progress));
    } else {
        EXPECT_TRUE(holds_text(content, seed, reports.saved));
    }

    // The next save, by another process, goes through, takes away what the kill left and
    // leaves nothing of its own.
    const std::uint64_t next = reports.began ? *reports.began + 1 : 0;
    const std::string next_text = stream_text(seed, next);
    DataFiles files;
    ASSERT_TRUE(files.save_text(target, next_text));
    EXPECT_TRUE(holds_text(read_file(target), seed, next));
    EXPECT_EQ(others_in(data), std::vector<std::string>{}) << "litter after the next save";
}

TEST(DataFileCrashSafety, SaveKilledAtRandomPointsLeavesOneWholeTextOfTheStream) {
    const std::uint64_t base_seed = std::random_device{}();
    SCOPED_TRACE("base seed " + std::to_string(base_seed));
    std::mt19937_64 random(base_seed);
    int inside_a_save = 0;
    int absent = 0;
    for (int round = 0; round < kRounds; ++round) {
        const KillPoint point = round % 2 == 0 ? KillPoint::AnyMoment : KillPoint::InsideASave;
        const std::uint64_t seed = base_seed * 1000 + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("round " + std::to_string(round) + ", stream seed " + std::to_string(seed));
        RoundOutcome outcome;
        run_round(point, seed, random, outcome);
        if (HasFatalFailure())
            return;
        inside_a_save += outcome.killed_inside_a_save ? 1 : 0;
        absent += outcome.file_absent ? 1 : 0;
    }
    std::printf("%d rounds: %d killed inside a save, %d before the first save ended\n", kRounds,
                inside_a_save, absent);
    EXPECT_GE(inside_a_save, kRounds / 2);
}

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

    const auto child = spawn_child({"appends", folder.path().string(), std::to_string(seed)});
    ASSERT_TRUE(child->started());
    std::uniform_int_distribution<int> run_microseconds(0, 300'000);
    std::this_thread::sleep_for(std::chrono::microseconds(run_microseconds(random)));
    ASSERT_TRUE(child->kill());
    const int status = child->wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself, status " << status;
    const Reports reports = parse_reports(child->read_to_end());
    ASSERT_FALSE(reports.failed) << "a save of the stream failed";

    const std::uint64_t saved = reports.saved.value_or(0);
    const std::optional<std::string> content = read_file(target);
    ASSERT_TRUE(content);
    const std::string next = append_text(seed, saved + 1);
    const std::size_t least = saved * kAppendPieceBytes;
    const std::size_t most = save_in_progress(reports) ? next.size() : least;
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

// A box's saves as years of use make them: appends of the piece alone into the file, and
// now and then a whole new text, killed at random moments. The file holds the text of the
// last completed save, or, when a save was under way, the text it was saving, or for an
// append that text cut inside its new piece; never less, never anything else.
void run_history_round(std::uint64_t seed, std::mt19937_64& random, HistoryRoundOutcome& outcome) {
    TempFolder folder;
    const std::string data = folder / "data";
    const std::string target = data + "/pr.txt";
    ASSERT_TRUE(std::filesystem::create_directory(data));

    const auto child = spawn_child({"history", folder.path().string(), std::to_string(seed)});
    ASSERT_TRUE(child->started());
    std::uniform_int_distribution<int> run_microseconds(0, 200'000);
    std::this_thread::sleep_for(std::chrono::microseconds(run_microseconds(random)));
    ASSERT_TRUE(child->kill());
    const int status = child->wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself, status " << status;
    const Reports reports = parse_reports(child->read_to_end());
    ASSERT_FALSE(reports.failed) << "a save of the history failed";

    const std::uint64_t saved = reports.saved.value_or(0);
    const std::optional<std::uint64_t> in_progress = save_in_progress(reports);
    EXPECT_TRUE(is_allowed_history_state(read_file(target), seed, saved, in_progress, outcome));

    // At most the temporary file of a whole save that the kill cut off, holding the start
    // of the text being saved.
    const std::vector<std::string> leftovers = others_in(data);
    ASSERT_LE(leftovers.size(), 1u);
    for (const std::string& name : leftovers) {
        EXPECT_TRUE(is_temporary_of_target(data, name)) << name;
        ASSERT_TRUE(in_progress) << "a temporary file " << name << " outside any save";
        const std::optional<std::string> partial = read_file(data + "/" + name);
        const std::string being_saved = history_text(seed, *in_progress);
        EXPECT_TRUE(partial && partial->size() <= being_saved.size() &&
                    being_saved.compare(0, partial->size(), *partial) == 0)
            << "the temporary file " << name << " is not the start of change " << *in_progress;
        outcome.inside_a_whole_save = true;
    }

    // Another process takes over: its first save writes the whole text and clears the rest.
    const std::uint64_t next = reports.began.value_or(0) + 1;
    DataFiles files;
    ASSERT_TRUE(files.save_change(target, history_text(seed, next),
                                  {.number = next, .appended_at = std::nullopt}));
    EXPECT_TRUE(read_file(target) == history_text(seed, next)) << "the next save";
    EXPECT_EQ(others_in(data), std::vector<std::string>{}) << "litter after the next save";
}

TEST(DataFileCrashSafety, AHistorySavedByAppendsAndKilledAtRandomMomentsLosesNoCompletedSave) {
    constexpr int kHistoryRounds = 200;
    const std::uint64_t base_seed = std::random_device{}();
    SCOPED_TRACE("base seed " + std::to_string(base_seed));
    std::mt19937_64 random(base_seed);
    int inside_a_piece = 0;
    int inside_a_whole_save = 0;
    for (int round = 0; round < kHistoryRounds; ++round) {
        const std::uint64_t seed = base_seed * 1000 + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("round " + std::to_string(round) + ", history seed " + std::to_string(seed));
        HistoryRoundOutcome outcome;
        run_history_round(seed, random, outcome);
        if (HasFatalFailure())
            return;
        inside_a_piece += outcome.inside_a_piece ? 1 : 0;
        inside_a_whole_save += outcome.inside_a_whole_save ? 1 : 0;
    }
    std::printf("%d rounds: %d killed inside an appended piece, %d inside a whole save\n",
                kHistoryRounds, inside_a_piece, inside_a_whole_save);
}

// A save that fails leaves the file and the folder exactly as they were.
struct FailedSave : ::testing::Test {
    TempFolder folder;
    std::string data = folder / "data";
    std::string target = data + "/pr.txt";
    std::string old_text = stream_text(1, 0);
    std::string new_text = stream_text(1, 1);
    DataFiles files;

    void SetUp() override { ASSERT_TRUE(std::filesystem::create_directory(data)); }
};

TEST_F(FailedSave, OverAFileReadOnlyByItsBits) {
    write_file(target, old_text);
    testing::make_read_only(target);
    EXPECT_FALSE(files.save_text(target, new_text));
    EXPECT_TRUE(holds_text(read_file(target), 1, 0));
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
}

TEST_F(FailedSave, OverADirectory) {
    ASSERT_TRUE(std::filesystem::create_directory(target));
    write_file(target + "/inside.txt", old_text);
    EXPECT_FALSE(files.save_text(target, new_text));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(names_in(target), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

TEST_F(FailedSave, InAMissingFolder) {
    const std::string elsewhere = folder / "missing/pr.txt";
    EXPECT_FALSE(files.save_text(elsewhere, new_text));
    EXPECT_EQ(names_in(folder.path().string()), std::vector<std::string>{"data"});
}

// The write itself fails part-way: the child may write files of 64 KiB at most, and the
// text is at least 1 MiB.
TEST_F(FailedSave, WhenWritingFailsPartWay) {
    const std::string small_old_text = "an old text\r\n";
    write_file(target, small_old_text);
    const auto child =
        spawn_child({"limited", folder.path().string(), std::to_string(64 * 1024), "1"});
    ASSERT_TRUE(child->started());
    const int status = child->wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the save reported success";
    const std::optional<std::string> content = read_file(target);
    ASSERT_TRUE(content);
    // Compared whole, printed by size: a failure would otherwise print a megabyte.
    EXPECT_TRUE(*content == small_old_text) << "the file holds " << content->size() << " bytes";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

// An append that fails part-way (the file size limit, as a full disk fails it: a short
// write, then an error) cuts the file back to the text saved before, and the next change
// saves the whole text: a new file.
TEST_F(FailedSave, AnAppendThatFailsPartWay) {
    constexpr std::size_t kLimit = 64 * 1024;
    const auto child =
        spawn_child({"append-limited", folder.path().string(), std::to_string(kLimit)});
    ASSERT_TRUE(child->started());
    const std::string output = child->read_to_end();
    const int status = child->wait_for_end();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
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
    EXPECT_TRUE(content == short_old_text + std::string(2 * kLimit, 'x') + "the next piece\r\n")
        << (content ? std::to_string(content->size()) + " bytes" : "no file");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

TEST_F(FailedSave, WhenWritingFailsPartWayWithNoOldFile) {
    const auto child =
        spawn_child({"limited", folder.path().string(), std::to_string(64 * 1024), "1"});
    ASSERT_TRUE(child->started());
    const int status = child->wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the save reported success";
    EXPECT_EQ(names_in(data), std::vector<std::string>{});
}

}  // namespace
}  // namespace zerlith
