// Saves a box's history as years of use do until it is killed: the other program of the
// Windows crash-safety test. Changes 1, 2, ... of the history stream of <seed>
// (tests/shell/save_stream.h: most append a piece, every eighth replaces the whole text) are
// saved over <path> as a box's saves on change are, each with what its change did. Before
// each save it writes "b <number>" to its standard output, after it "s <number>"; a save
// that fails writes "f <number>" and ends the process with status 2.
//   history_saver <path> <seed>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/data_files/data_files.h"
#include "shell/save_stream.h"
#include "support/wide_text_windows.h"

namespace {

// One line, written whole before anything that follows it happens.
void report(char what, std::uint64_t number) {
    const std::string line = std::string(1, what) + " " + std::to_string(number) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

}  // namespace

int main() {
    const std::vector<std::string> arguments = zerlith::testing::utf8_arguments();
    if (arguments.size() != 3)
        return 1;
    const std::string& path = arguments[1];
    const std::uint64_t seed = std::strtoull(arguments[2].c_str(), nullptr, 10);
    zerlith::DataFiles files;
    zerlith::testing::save_history_stream(
        seed,
        [&](const std::string& text, std::uint64_t number, std::optional<std::size_t> appended_at) {
            return files.save_change(path, text, {.number = number, .appended_at = appended_at});
        },
        report);
    return 2;
}
