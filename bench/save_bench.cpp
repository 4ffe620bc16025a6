// One report line appended to pr编辑框 with the save it raises, on the real window, beside a
// plain write and rename of the same number of bytes measured in the same run.
//
// The window is the program's own: MainWindow with its DataFileState over a temporary
// folder's data/, tied together by connect_persisted_state and filled by the window-created
// sequence, on Qt's offscreen platform. Every append saves the whole box to data/pr.txt.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "lookups/gbk_conversion.h"
#include "report_history.h"
#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/startup.h"
#include "shell/qt/main_window.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"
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
    Program() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zerlith-save-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(EXIT_FAILURE);
        }
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "data");
        connect_persisted_state(window_, state_);
        run_window_created_sequence(window_.view(), state_, folder_.string());
        window_.show();
        QApplication::processEvents();
    }
    ~Program() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    ViewOperations& view() { return window_.view(); }
    std::string data_file(const char* name) const { return (folder_ / "data" / name).string(); }

  private:
    std::filesystem::path folder_;
    UiThread ui_;
    DataFiles files_;
    DataFileState state_{files_};
    MainWindow window_{ui_, &state_};
};

Program* program = nullptr;

void AppendWithSave(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * kMiB;
    ViewOperations& view = program->view();
    view.set_control_text(Control::pr编辑框, bench::report_history(bytes));
    for (auto _ : state)
        view.append_to_edit_box(Control::pr编辑框, report_piece());

    const Text box = view.read_control_text(Control::pr编辑框);
    const std::optional<std::string> saved = file_bytes(program->data_file("pr.txt"));
    if (!saved || *saved != box) {
        state.SkipWithError("data/pr.txt does not hold the text of pr编辑框");
        return;
    }
    state.counters["saved_MiB"] = static_cast<double>(box.size()) / kMiB;
}

bool write_whole(int descriptor, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

// Baseline: the bytes written to a new file beside the target and renamed over it, with
// nothing else around it.
void WriteAndRename(benchmark::State& state) {
    const std::string bytes = bench::report_history(
        static_cast<std::size_t>(state.range(0)) * kMiB + report_piece().size());
    const std::string target = program->data_file("baseline.txt");
    const std::string temporary = program->data_file(".baseline.txt.new");
    for (auto _ : state) {
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const bool written = descriptor >= 0 && write_whole(descriptor, bytes);
        if (descriptor >= 0)
            ::close(descriptor);
        if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("the plain write and rename failed");
            return;
        }
    }
    std::filesystem::remove(target);
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    program = new Program;

    benchmark::RegisterBenchmark("append_with_save", AppendWithSave)
        ->Arg(1)
        ->Arg(8)
        ->Arg(64)
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("write_and_rename", WriteAndRename)
        ->Arg(1)
        ->Arg(8)
        ->Arg(64)
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    std::vector<bench::Comparison> comparisons;
    for (const int mib : kHistoryMiB) {
        const std::string size = std::to_string(mib);
        comparisons.push_back({"append+save, " + size + " MiB history vs write+rename",
                               "append_with_save/" + size + "/min_time:2.000/real_time",
                               "write_and_rename/" + size + "/min_time:2.000/real_time",
                               mib == 64 ? "ratio <= 1.5" : "(shown)"});
    }
    const int status = bench::run_and_compare(argc, argv, comparisons);
    delete program;
    return status;
}
