// A box's history saved on Windows as years of use save it, appends of the piece alone and
// now and then a whole new text, by another process (history_saver.exe) that is killed with
// TerminateProcess at random moments. The file holds the text of the last completed save, or
// the text being saved, or for an append that text cut inside its new piece: never less,
// never anything else; beside it at most the temporary file of a whole save cut off, holding
// the start of its text. The next save, by another process, writes the whole text and clears
// the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "shell/data_files/data_files.h"
#include "shell/save_stream.h"
#include "shell/save_stream_reports.h"
#include "support/files_windows.h"

namespace zerlith {
namespace {

using testing::history_text;
using testing::HistoryRoundOutcome;
using testing::is_allowed_history_state;
using testing::kHistoryWholeEvery;
using testing::names_in;
using testing::parse_reports;
using testing::read_file;
using testing::Reports;
using testing::save_in_progress;

// Runs the saver on `target`, kills it `delay_ms` milliseconds after it reported beginning
// the save of change `kill_in` (or once it has ended), and gives what it reported.
std::optional<Reports> run_saver_and_kill(const std::string& target, std::uint64_t seed,
                                          std::uint64_t kill_in, DWORD delay_ms) {
    PROCESS_INFORMATION process{};
    const HANDLE from_saver = testing::start_with_output_to_pipe(
        "\"" + testing::test_program_folder() + "\\history_saver.exe\" \"" + target + "\" " +
            std::to_string(seed),
        process);
    if (from_saver == nullptr)
        return std::nullopt;
    // Read all along, so that a full pipe never holds the saver up; the line that begins
    // change `kill_in` is signalled.
    std::string output;
    const HANDLE began_kill_in = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const std::string kill_line = "b " + std::to_string(kill_in) + "\n";
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(from_saver, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            output.append(buffer, got);
            if (output.find(kill_line) != std::string::npos)
                SetEvent(began_kill_in);
        }
    });
    // The saver has begun that save (or ended): it is killed a random while later.
    const HANDLE either[] = {began_kill_in, process.hProcess};
    WaitForMultipleObjects(2, either, FALSE, 120000);
    Sleep(delay_ms);
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    reader.join();
    CloseHandle(from_saver);
    CloseHandle(began_kill_in);
    Reports reports = parse_reports(output);
    reports.failed = reports.failed || status != 9;
    return reports;
}

void run_round(int round_number, std::uint64_t seed, std::mt19937_64& random,
               HistoryRoundOutcome& outcome) {
    testing::WindowsTempFolder folder;
    const std::string data = folder / "data";
    const std::string target = data + "\\pr.txt";
    ASSERT_TRUE(testing::create_folder(data));
    // Every other round inside a whole save (every eighth change), the others inside an
    // append of a large piece (every third change, up to 2 MiB): each lasts a few
    // milliseconds, and the kill falls within them or just after.
    constexpr std::uint64_t kLargePieces[] = {3, 6, 9, 15, 18, 21};
    std::uniform_int_distribution<std::size_t> large_piece(0, std::size(kLargePieces) - 1);
    std::uniform_int_distribution<std::uint64_t> whole_save(1, 3);
    std::uniform_int_distribution<DWORD> delay_ms(0, round_number % 2 == 0 ? 2 : 20);
    const std::uint64_t kill_in = round_number % 2 == 0 ? kLargePieces[large_piece(random)]
                                                        : kHistoryWholeEvery * whole_save(random);
    const std::optional<Reports> reports =
        run_saver_and_kill(target, seed, kill_in, delay_ms(random));
    ASSERT_TRUE(reports) << "history_saver.exe did not start";
    ASSERT_FALSE(reports->failed) << "a save failed, or the saver ended by itself";
    const std::optional<std::uint64_t> in_progress = save_in_progress(*reports);
    EXPECT_TRUE(is_allowed_history_state(read_file(target), seed, reports->saved.value_or(0),
                                         in_progress, outcome));

    for (const std::string& name : names_in(data)) {
        if (name == "pr.txt")
            continue;
        EXPECT_EQ(name, ".pr.txt.tmp");
        ASSERT_TRUE(in_progress) << "a temporary file outside any save";
        const std::optional<std::string> partial = read_file(data + "\\" + name);
        const std::string being_saved = history_text(seed, *in_progress);
        EXPECT_TRUE(partial && partial->size() <= being_saved.size() &&
                    being_saved.compare(0, partial->size(), *partial) == 0)
            << "the temporary file is not the start of change " << *in_progress;
        outcome.inside_a_whole_save = true;
    }

    const std::uint64_t next = reports->began.value_or(0) + 1;
    DataFiles files;
    ASSERT_TRUE(files.save_change(target, history_text(seed, next),
                                  {.number = next, .appended_at = std::nullopt}));
    EXPECT_TRUE(read_file(target) == history_text(seed, next)) << "the next save";
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"}) << "litter after the next save";
}

TEST(DataFileCrashSafetyOnWindows, AHistoryKilledAtRandomMomentsLosesNoCompletedSave) {
    constexpr int kRounds = 40;
    const std::uint64_t base_seed = std::random_device{}();
    SCOPED_TRACE("base seed " + std::to_string(base_seed));
    std::mt19937_64 random(base_seed);
    int inside_a_piece = 0;
    int inside_a_whole_save = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::uint64_t seed = base_seed * 1000 + static_cast<std::uint64_t>(round);
        SCOPED_TRACE("round " + std::to_string(round) + ", history seed " + std::to_string(seed));
        HistoryRoundOutcome outcome;
        run_round(round, seed, random, outcome);
        if (HasFatalFailure())
            return;
        inside_a_piece += outcome.inside_a_piece ? 1 : 0;
        inside_a_whole_save += outcome.inside_a_whole_save ? 1 : 0;
    }
    std::printf("%d rounds: %d killed inside an appended piece, %d inside a whole save\n", kRounds,
                inside_a_piece, inside_a_whole_save);
}

}  // namespace
}  // namespace zerlith
