// Saves are crash-safe, on both builds alike: a save killed at any moment leaves the data
// file with its old text or its new one whole (for an append, the old text and part of the
// piece), and at most its temporary file beside it, which the next save of the file takes
// away; a save that fails leaves the file as it was and no temporary file.
//
// A real child process (save_stream_child) saves a stream of large texts, or a history grown
// by appends with now and then a whole new text, over data/pr.txt until it is killed
// (SIGKILL on POSIX, TerminateProcess on Windows) at a moment each case picks; the file it
// leaves is then checked against what the child reported to have begun and finished saving.
// POSIX's own cases are data_file_crash_safety_posix_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "save_stream.h"
#include "save_stream_reports.h"
#include "saving_child.h"
#include "shell/data_files/data_files.h"
#include "support/child_process.h"
#include "support/files.h"

namespace zerlith {
namespace {

using namespace testing;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The one name a save of pr.txt gives its temporary file.
constexpr const char* kTemporaryName = ".pr.txt.tmp";

enum class Saves {
    // Whole texts of the save stream, 1 to 8 MiB each.
    WholeTexts,
    // A box's history as years of use make it: appends of the piece alone, of a few bytes up
    // to 2 MiB, and every eighth change a whole new text.
    History,
};

enum class KillMoment {
    // A random while after it reports beginning its first save (however long the start
    // took), wherever the child is then.
    AnyMoment,
    // While a save's temporary file stands: the child is stopped at random moments until it
    // is caught so, then killed while stopped.
    InsideASave,
    // A random few milliseconds after it reports beginning an append of a large piece (or a
    // whole save): within it or just after.
    JustAfterALargePiece,
    JustAfterAWholeSave,
};

struct KillCase {
    const char* what;
    Saves saves;
    KillMoment moment;
    int most_milliseconds;  // how long after the start or the report the kill may fall
    int rounds;
    friend void PrintTo(const KillCase& c, std::ostream* out) { *out << c.what; }
};

const KillCase kKillCases[] = {
    {"whole texts killed at any moment", Saves::WholeTexts, KillMoment::AnyMoment, 300, 25},
    {"whole texts killed inside a save", Saves::WholeTexts, KillMoment::InsideASave, 150, 25},
    {"a history killed at any moment", Saves::History, KillMoment::AnyMoment, 200, 200},
    {"a history killed inside a large piece", Saves::History, KillMoment::JustAfterALargePiece, 2,
     20},
    {"a history killed inside a whole save", Saves::History, KillMoment::JustAfterAWholeSave, 20,
     20},
};

std::string text_of(Saves saves, std::uint64_t seed, std::uint64_t index) {
    return saves == Saves::WholeTexts ? stream_text(seed, index) : history_text(seed, index);
}

// Stops the child at random moments until one falls inside a save, and leaves it stopped;
// false when the child ended before that.
bool stop_inside_a_save(ChildProcess& child, const std::string& data_folder,
                        std::mt19937_64& random) {
    std::uniform_int_distribution<int> pause_microseconds(0, 2000);
    // A save of 1 MiB or more spends most of its time with its temporary file standing; a
    // child that is never caught so in thousands of stops keeps none while it saves.
    constexpr int kStops = 5000;
    for (int stop = 0; stop < kStops; ++stop) {
        std::this_thread::sleep_for(microseconds(pause_microseconds(random)));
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

// Waits until the child reports beginning change `number`, keeping what it read in `read`.
bool wait_for_the_beginning_of(ChildProcess& child, std::uint64_t number, std::string& read) {
    const std::string beginning = "b " + std::to_string(number);
    while (const std::optional<std::string> line = child.read_line(std::chrono::minutes(2))) {
        read += *line + "\n";
        if (*line == beginning)
            return true;
    }
    ADD_FAILURE() << "the child never began change " << number;
    return false;
}

// Lets the child run until the case's moment; what it reported meanwhile goes to `read`.
bool run_until_the_moment(const KillCase& c, ChildProcess& child, const std::string& data,
                          std::mt19937_64& random, std::string& read) {
    std::uniform_int_distribution<int> within(0, c.most_milliseconds * 1000);
    constexpr std::uint64_t kLargePieces[] = {3, 6, 9, 15, 18, 21};
    std::uniform_int_distribution<std::size_t> large_piece(0, std::size(kLargePieces) - 1);
    std::uniform_int_distribution<std::uint64_t> whole_save(1, 3);
    switch (c.moment) {
        case KillMoment::AnyMoment:
            if (!wait_for_the_beginning_of(child, c.saves == Saves::WholeTexts ? 0 : 1, read))
                return false;
            break;
        case KillMoment::InsideASave:
            std::this_thread::sleep_for(microseconds(within(random)));
            return stop_inside_a_save(child, data, random);
        case KillMoment::JustAfterALargePiece:
            if (!wait_for_the_beginning_of(child, kLargePieces[large_piece(random)], read))
                return false;
            break;
        case KillMoment::JustAfterAWholeSave:
            if (!wait_for_the_beginning_of(child, kHistoryWholeEvery * whole_save(random), read))
                return false;
            break;
    }
    std::this_thread::sleep_for(microseconds(within(random)));
    return true;
}

struct RoundOutcome {
    bool inside_a_whole_save = false;
    bool inside_a_piece = false;
    bool file_absent = false;
};

void run_round(const KillCase& c, std::uint64_t seed, std::mt19937_64& random,
               RoundOutcome& outcome) {
    ScratchFolder folder;
    const std::string data = folder / "data";
    const std::string target = path_in(data, "pr.txt");
    ASSERT_TRUE(create_folder(data));

    const auto child = start_saving_child(
        {c.saves == Saves::WholeTexts ? "stream" : "history", target, std::to_string(seed)});
    ASSERT_TRUE(child->started());
    std::string read;
    ASSERT_TRUE(run_until_the_moment(c, *child, data, random, read));
    const std::optional<Reports> reports = kill_and_collect(*child, read);
    ASSERT_TRUE(reports);

    const std::optional<std::string> content = read_file(target);
    const std::vector<std::string> leftovers = others_in(data);
    const std::optional<std::uint64_t> in_progress = save_in_progress(*reports);
    outcome.file_absent = !content;
    outcome.inside_a_whole_save = !leftovers.empty();

    // A kill cannot clean up: the whole save it cut off may leave its temporary file, hidden
    // beside the target, holding the start of the text being saved. Nothing else is ever
    // there.
    ASSERT_LE(leftovers.size(), 1u);
    for (const std::string& name : leftovers) {
        EXPECT_EQ(name, kTemporaryName);
        ASSERT_TRUE(in_progress) << "a temporary file " << name << " outside any save";
        const std::optional<std::string> partial = read_file(path_in(data, name));
        const std::string being_saved = text_of(c.saves, seed, *in_progress);
        EXPECT_TRUE(partial && partial->size() <= being_saved.size() &&
                    being_saved.compare(0, partial->size(), *partial) == 0)
            << "the temporary file " << name << " is not the start of text " << *in_progress;
    }
    if (c.moment == KillMoment::InsideASave) {
        ASSERT_EQ(leftovers.size(), 1u) << "the child was killed while a temporary file stood";
    }

    if (c.saves == Saves::History) {
        HistoryRoundOutcome history;
        EXPECT_TRUE(is_allowed_history_state(content, seed, reports->saved.value_or(0), in_progress,
                                             history));
        outcome.inside_a_piece = history.inside_a_piece;
    } else if (in_progress && leftovers.empty() &&
               stream_index_named_by(content.value_or(""), seed) == in_progress) {
        // Killed while saving, after the rename: the new text.
        EXPECT_TRUE(holds_text(content, seed, in_progress));
    } else {
        // Before the rename (its temporary file may stand): the last saved text.
        EXPECT_TRUE(holds_text(content, seed, reports->saved));
    }

    // The next save, by another process, goes through, takes away what the kill left and
    // leaves nothing of its own.
    DataFiles files;
    if (c.saves == Saves::History) {
        const std::uint64_t next = reports->began.value_or(0) + 1;
        ASSERT_TRUE(files.save_change(target, history_text(seed, next),
                                      {.number = next, .appended_at = std::nullopt}));
        EXPECT_TRUE(read_file(target) == history_text(seed, next)) << "the next save";
    } else {
        const std::uint64_t next = reports->began ? *reports->began + 1 : 0;
        ASSERT_TRUE(files.save_text(target, stream_text(seed, next)));
        EXPECT_TRUE(holds_text(read_file(target), seed, next));
    }
    EXPECT_EQ(others_in(data), std::vector<std::string>{}) << "litter after the next save";
}

class SaveKilled : public ::testing::TestWithParam<KillCase> {};

TEST_P(SaveKilled, LeavesTheOldTextOrTheNewOneAndNothingTheNextSaveLeaves) {
    const KillCase& c = GetParam();
    const std::uint64_t base_seed = std::random_device{}();
    SCOPED_TRACE("base seed " + std::to_string(base_seed));
    std::mt19937_64 random(base_seed);
    int inside_a_whole_save = 0;
    int inside_a_piece = 0;
    int absent = 0;
    for (int round = 0; round < c.rounds; ++round) {
        const std::uint64_t seed = base_seed * 1000 + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        RoundOutcome outcome;
        run_round(c, seed, random, outcome);
        if (HasFatalFailure())
            return;
        inside_a_whole_save += outcome.inside_a_whole_save ? 1 : 0;
        inside_a_piece += outcome.inside_a_piece ? 1 : 0;
        absent += outcome.file_absent ? 1 : 0;
    }
    std::printf(
        "%d rounds: %d killed inside a whole save, %d inside an appended piece, %d "
        "before the first save ended\n",
        c.rounds, inside_a_whole_save, inside_a_piece, absent);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveKilled, ::testing::ValuesIn(kKillCases));

TEST_F(FailedSave, OverADirectory) {
    ASSERT_TRUE(create_folder(target));
    write_file(path_in(target, "inside.txt"), old_text);
    EXPECT_FALSE(DataFiles().save_text(target, new_text));
    EXPECT_EQ(names_in(target), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

TEST_F(FailedSave, InAMissingFolder) {
    EXPECT_FALSE(DataFiles().save_text(path_in(folder / "missing", "pr.txt"), new_text));
    EXPECT_EQ(names_in(std::string(folder.path())), std::vector<std::string>{"data"});
}

}  // namespace
}  // namespace zerlith
