// One report line appended to pr编辑框 with the save it raises, on the real window, at 1, 8
// and 64 MiB of history, beside what the machine does anyway, measured in the same run: a
// plain write and rename of the whole history, and a plain append of the line to a file.
// Each is measured with its flushes to the disk (fsync) and without, which tells what the
// flushes cost: the program flushes its whole-text saves but not its appends, and
// append_with_save/<MiB>/1 is the same save with its append flushed too.
//
// The window is the program's own: MainWindow with its DataFileState over a temporary
// folder's data/, tied together by connect_persisted_state and filled by the window-created
// sequence, on Qt's offscreen platform. An append saves its piece into data/pr.txt.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_report.h"
#include "lookups/gbk_conversion.h"
#include "plain_writes.h"
#include "program_window.h"
#include "report_history.h"
#include "shell/data_files/data_file_access.h"
#include "shell/data_files/data_files.h"
#include "shell/view/view_operations.h"

namespace zerlith {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr int kHistoryMiB[] = {1, 8, 64};

// One report line of about 40 bytes.
const Text& report_piece() {
    static const Text piece = system_text(" 百度收录：找到相关结果约 123,456 个\r\n");
    return piece;
}

std::optional<std::string> file_bytes(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::string bytes;
    char chunk[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(descriptor, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    if (got < 0)
        return std::nullopt;
    return bytes;
}

// The program's window over a data folder of its own.
class Program {
  public:
    explicit Program(DataFiles::FlushPolicy policy) : window_(folder_, policy) {}

    ViewOperations& view() { return window_.view(); }
    std::string data_file(const char* name) const { return folder_.data_file(name); }

  private:
    bench::DataFolder folder_;
    bench::ProgramWindow window_;
};

// One window that flushes its saves as the program does (whole texts, not appends), one that
// flushes every save.
Program* program = nullptr;
Program* flushing_program = nullptr;

Program& program_of(const benchmark::State& state) {
    return state.range(1) != 0 ? *flushing_program : *program;
}

void AppendWithSave(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * kMiB;
    Program& window = program_of(state);
    ViewOperations& view = window.view();
    view.set_control_text(Control::pr编辑框, bench::report_history(bytes));
    for (auto _ : state)
        view.append_to_edit_box(Control::pr编辑框, report_piece());

    const Text box = view.read_control_text(Control::pr编辑框);
    const std::optional<std::string> saved = file_bytes(window.data_file("pr.txt"));
    if (!saved || *saved != box) {
        state.SkipWithError("data/pr.txt does not hold the text of pr编辑框");
        return;
    }
    state.counters["saved_MiB"] = static_cast<double>(box.size()) / kMiB;
}

// Baseline: the bytes written to a new file beside the target and renamed over it, with
// nothing else around it; flushed, the file before the rename and the folder after it.
void WriteAndRename(benchmark::State& state) {
    const std::string bytes = bench::report_history(
        static_cast<std::size_t>(state.range(0)) * kMiB + report_piece().size());
    const bool flushed = state.range(1) != 0;
    const std::string target = program->data_file("baseline.txt");
    for (auto _ : state) {
        if (!bench::write_and_rename(target, bytes, flushed)) {
            state.SkipWithError("the plain write and rename failed");
            return;
        }
    }
    std::filesystem::remove(target);
}

// Baseline: the line written at the end of a file of the history's size, opened for it and
// closed after it; flushed, its data before the close.
void PlainAppend(benchmark::State& state) {
    const bool flushed = state.range(1) != 0;
    const std::string target = program->data_file("appended.txt");
    std::size_t end = static_cast<std::size_t>(state.range(0)) * kMiB;
    if (!bench::write_new_file(target, bench::report_history(end))) {
        state.SkipWithError("the history could not be written");
        return;
    }
    const std::string& line = report_piece();
    for (auto _ : state) {
        const bool written = bench::write_into_file(target, line, end, flushed);
        end += line.size();
        if (!written) {
            state.SkipWithError("the plain append failed");
            return;
        }
    }
    std::filesystem::remove(target);
}

std::string name_of(const char* benchmark, int mib, bool flushed) {
    return std::string(benchmark) + "/" + std::to_string(mib) + "/" + (flushed ? "1" : "0") +
           "/min_time:2.000/real_time";
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    bench::OffscreenApplication application(argc, argv);
    program = new Program(DataFiles::FlushPolicy::whole_saves);
    flushing_program = new Program(DataFiles::FlushPolicy::every_save);

    // Arguments: MiB of history, and 1 for flushed to the disk, 0 for not.
    for (const auto& [name, function] : {std::pair{"append_with_save", &AppendWithSave},
                                         std::pair{"write_and_rename", &WriteAndRename},
                                         std::pair{"plain_append", &PlainAppend}}) {
        benchmark::RegisterBenchmark(name, function)
            ->ArgsProduct({{1, 8, 64}, {1, 0}})
            ->MinTime(2.0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Each figure at each size: what is measured beside what, and what it should meet (nullptr:
    // a tenth at 64 MiB, shown at the smaller sizes).
    struct Figure {
        const char* subject;
        const char* against;
        const char* measured;
        bool measured_flushed;
        const char* baseline;
        bool baseline_flushed;
        const char* target;
    };
    const Figure figures[] = {
        // The program's save: the append not flushed (its whole-text saves are).
        {"append+save", " vs write+rename+fsyncs", "append_with_save", false, "write_and_rename",
         true, nullptr},
        {"append+save", " vs write+rename", "append_with_save", false, "write_and_rename", false,
         nullptr},
        {"append+save", " vs plain append", "append_with_save", false, "plain_append", false,
         "moonshot 1.0"},
        // Every save flushed, the appends too.
        {"append+save+fdatasync", " vs plain+fdatasync", "append_with_save", true, "plain_append",
         true, "(shown)"},
        {"append+save", ", flushed vs not", "append_with_save", true, "append_with_save", false,
         "(the flush)"},
        {"write+rename", ", flushed vs not", "write_and_rename", true, "write_and_rename", false,
         "(the flushes)"},
    };
    std::vector<bench::Comparison> comparisons;
    for (const int mib : kHistoryMiB) {
        for (const Figure& f : figures) {
            const char* const size_target = mib == 64 ? "ratio <= 0.1" : "(shown)";
            comparisons.push_back(
                {std::string(f.subject) + " " + std::to_string(mib) + " MiB" + f.against,
                 name_of(f.measured, mib, f.measured_flushed),
                 name_of(f.baseline, mib, f.baseline_flushed),
                 f.target != nullptr ? f.target : size_target});
        }
    }
    const int status = bench::run_and_compare(argc, argv, comparisons);
    delete flushing_program;
    delete program;
    return status;
}
