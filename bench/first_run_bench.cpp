// The first run after a start of the program, on a 64 MiB pr.txt: what its eleven appends
// with their saves cost beside those of a later run of the same start, and what the first
// adds, beside a write + fsync + rename of the whole history measured in the same run (what
// a save of the whole text costs at the least).
//
// Each start is the program's own: its window and data files started on data/pr.txt by the
// window-created sequence (bench/program_window.h), which loads the history into pr编辑框.
// The history file is cut back to the history between starts; the start itself is not timed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "lookups/gbk_conversion.h"
#include "plain_writes.h"
#include "program_window.h"
#include "report_history.h"

namespace zerlith {
namespace {

constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;

// The eleven appends of a single-domain run: a header, nine report lines and a footer.
const std::vector<Text>& run_pieces() {
    static const std::vector<Text> pieces = [] {
        std::vector<Text> made{system_text("=== example.com 查询结果 ===\r\n")};
        for (int line = 0; line < 9; ++line)
            made.push_back(system_text(" 百度收录：找到相关结果约 123,456 个\r\n"));
        made.push_back(system_text("=== 查询完成 ===\r\n"));
        return made;
    }();
    return pieces;
}

void run_once(ViewOperations& view) {
    for (const Text& piece : run_pieces())
        view.append_to_edit_box(Control::pr编辑框, piece);
}

// The history written once, before any timing; cut back to it before each start.
class HistoryFolder {
  public:
    HistoryFolder() {
        if (!bench::write_new_file(pr(), bench::report_history(kHistoryBytes))) {
            std::perror("the history could not be written");
            std::exit(EXIT_FAILURE);
        }
    }
    std::string pr() const { return folder_.data_file("pr.txt"); }
    const bench::DataFolder& folder() const { return folder_; }
    bool cut_back() const { return ::truncate(pr().c_str(), kHistoryBytes) == 0; }

  private:
    bench::DataFolder folder_;
};

HistoryFolder* history = nullptr;

// Starts the program on the history, runs `untimed_runs` runs, then times one more.
void RunAfterStart(benchmark::State& state, int untimed_runs) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!history->cut_back()) {
            state.SkipWithError("data/pr.txt could not be cut back");
            return;
        }
        std::optional<bench::ProgramWindow> program;
        program.emplace(history->folder(), DataFiles::FlushPolicy::whole_saves);
        if (program->view().read_control_text(Control::pr编辑框).size() != kHistoryBytes) {
            state.SkipWithError("pr编辑框 did not get the history");
            return;
        }
        for (int run = 0; run < untimed_runs; ++run)
            run_once(program->view());
        state.ResumeTiming();
        run_once(program->view());
        state.PauseTiming();
        const bool saved = std::filesystem::file_size(history->pr()) ==
                           program->view().read_control_text(Control::pr编辑框).size();
        program.reset();
        state.ResumeTiming();
        if (!saved) {
            state.SkipWithError("data/pr.txt does not hold pr编辑框");
            return;
        }
    }
}

// Baseline: the history written to a new file, flushed, renamed over the old one and the
// folder flushed.
void WriteFsyncRename(benchmark::State& state) {
    const Text bytes = bench::report_history(kHistoryBytes);
    const std::string target = history->folder().data_file("baseline.txt");
    for (auto _ : state) {
        if (!bench::write_and_rename(target, bytes, true)) {
            state.SkipWithError("the write, fsync and rename failed");
            return;
        }
    }
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    bench::OffscreenApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Everything the benchmarks need is made before the first is timed, whatever the filter.
    run_pieces();
    history = new HistoryFolder;

    const std::string first = "first_run_after_start";
    const std::string later = "second_run_after_start";
    const std::string baseline = "write_fsync_rename_64MiB";
    benchmark::RegisterBenchmark(first.c_str(), RunAfterStart, 0)
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(later.c_str(), RunAfterStart, 1)
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(baseline.c_str(), WriteFsyncRename)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::print_extra("first run vs a later run (11 appends)",
                       reporter.seconds(first + "/iterations:10/real_time"),
                       reporter.seconds(later + "/iterations:10/real_time"),
                       "first run's extra vs write+fsync+rename",
                       reporter.seconds(baseline + "/iterations:5/real_time"), "<= 0.05");
    delete history;
    benchmark::Shutdown();
    return 0;
}
