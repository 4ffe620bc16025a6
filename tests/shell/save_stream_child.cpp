// A process that saves a data file until it is killed, for the crash-safety tests of both
// builds. It uses the data files alone and needs no display.
//
//   save_stream_child stream <file> <seed>
//       Saves texts 0, 1, 2, ... of the save stream of <seed> (save_stream.h) over <file>,
//       one after the other, until killed. Before each save it writes "b <index>" to its
//       standard output and after the save "s <index>"; a save that fails writes
//       "f <index>" and ends the process with status 2.
//
//   save_stream_child appends <file> <seed>
//       Saves texts 1, 2, ... of the append stream of <seed> (save_stream.h) over <file>,
//       reporting as the stream mode does, until killed.
//
//   save_stream_child history <file> <seed>
//       Saves changes 1, 2, ... of the history stream of <seed> (save_stream.h) over <file>
//       as a box's saves on change do, each with what its change did, reporting as the
//       stream mode does, until killed.
//
// All end with status 1 on wrong arguments. Each build's main may add modes of its own.
#include "save_stream_child.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "save_stream.h"
#include "shell/data_files/data_files.h"

namespace zerlith::testing {

void report_line(const std::string& line) {
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

namespace {

void report(char what, std::uint64_t index) {
    report_line(std::string(1, what) + " " + std::to_string(index));
}

// Saves `text` whole over `target` as save `index`, reported before and after; false when
// the save failed.
bool save_reported(DataFiles& files, const std::string& target, const std::string& text,
                   std::uint64_t index) {
    report('b', index);
    if (!files.save_text(target, text)) {
        report('f', index);
        return false;
    }
    report('s', index);
    return true;
}

int save_stream(const std::string& target, std::uint64_t seed) {
    DataFiles files;
    for (std::uint64_t index = 0; save_reported(files, target, stream_text(seed, index), index);
         ++index) {
    }
    return 2;
}

int save_appends(const std::string& target, std::uint64_t seed) {
    DataFiles files;
    std::string text;
    for (std::uint64_t count = 1;; ++count) {
        text += append_piece(seed, count - 1);
        if (!save_reported(files, target, text, count))
            return 2;
    }
}

int save_history(const std::string& target, std::uint64_t seed) {
    DataFiles files;
    save_history_stream(
        seed,
        [&](const std::string& text, std::uint64_t number, std::optional<std::size_t> appended_at) {
            return files.save_change(target, text, {.number = number, .appended_at = appended_at});
        },
        report);
    return 2;
}

}  // namespace

int run_save_stream_mode(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4)
        return 1;
    const std::string& mode = arguments[1];
    const std::string& target = arguments[2];
    const std::uint64_t seed = std::strtoull(arguments[3].c_str(), nullptr, 10);
    if (mode == "stream")
        return save_stream(target, seed);
    if (mode == "appends")
        return save_appends(target, seed);
    if (mode == "history")
        return save_history(target, seed);
    return 1;
}

}  // namespace zerlith::testing
