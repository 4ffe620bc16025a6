// A batch run over 1,000 domains with no delay, through the real window and its data files,
// against a loopback server answering with small pages, starting once from an empty batch
// report history and once from one of 64 MiB; beside the same 9,000 GETs made with bare
// libcurl in the same run. Prints domains per second for each, their ratios, the size the
// history grew to and the process's peak memory.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bare_get.h"
#include "bench_report.h"
#include "lookups/lookup_procedure.h"
#include "lookups/lookup_table.h"
#include "report_history.h"
#include "runs/batch_run.h"
#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/startup.h"
#include "shell/qt/main_window.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"

namespace zerlith {
namespace {

constexpr int kDomains = 1000;
constexpr std::size_t kLongHistoryBytes = std::size_t{64} << 20;

std::string domain(int i) {
    return "d" + std::to_string(i) + ".com";
}

// The services run in a process of their own, so that the peak memory printed is the
// program's alone (the server keeps a thread for every connection it has served).
struct Services {
    pid_t pid = -1;
    std::string base_url;

    static Services& instance() {
        static Services services;
        return services;
    }
    void start() {
        int port_pipe[2];
        if (::pipe(port_pipe) != 0)
            std::abort();
        pid = ::fork();
        if (pid == 0) {
            std::map<std::string, std::string> pages;
            for (int i = 0; i < kDomains; ++i)
                pages.merge(testing::service_pages(domain(i)));
            testing::LoopbackHttpServer server{testing::exact_routes(pages)};
            const std::uint16_t port = server.port();
            if (::write(port_pipe[1], &port, sizeof port) != sizeof port)
                std::_Exit(1);
            for (;;)
                ::pause();
        }
        std::uint16_t port = 0;
        if (::read(port_pipe[0], &port, sizeof port) != sizeof port)
            std::abort();
        base_url = "http://127.0.0.1:" + std::to_string(port);
    }
    void stop() const {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

std::filesystem::path folder() {
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zerlith-batch-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return path;
}

std::map<std::size_t, std::uintmax_t> history_bytes;  // history at the start -> at the end

void BM_BatchRun(benchmark::State& state, std::size_t starting_history) {
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder() / "data");
        std::filesystem::create_directories(folder() / "data");
        {
            std::ofstream list(folder() / "data/url.txt", std::ios::binary);
            for (int i = 0; i < kDomains; ++i)
                list << domain(i) << "\r\n";
        }
        if (starting_history > 0) {
            std::ofstream history(folder() / "data/pr2.txt", std::ios::binary);
            const Text bytes = bench::report_history(starting_history);
            history.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        UiThread ui;
        DataFiles files;
        DataFileState persisted(files);
        MainWindow window(ui, &persisted);
        connect_persisted_state(window, persisted);
        run_window_created_sequence(window.view(), persisted, folder().string());
        window.show();
        state.ResumeTiming();

        QEventLoop loop;
        std::thread run([&] {
            batch_run(window.view(), persisted, sleep_pause);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        run.join();

        state.PauseTiming();
        const std::uintmax_t saved = std::filesystem::file_size(folder() / "data/pr2.txt");
        history_bytes[starting_history] = saved;
        if (window.view().read_control_text(Control::多行编辑框).size() != saved)
            state.SkipWithError("the history file differs from the box");
        ui.close();
        state.ResumeTiming();
    }
}

// Baseline: the same GETs, one after another, with nothing around them but libcurl
// (bare_get.h).
void BM_BareCurlGets(benchmark::State& state) {
    std::vector<std::string> urls;
    for (int i = 0; i < kDomains; ++i)
        for (const LookupDefinition& lookup : lookup_table())
            urls.push_back(lookup_url(lookup, domain(i)));
    for (auto _ : state) {
        for (const std::string& url : urls)
            benchmark::DoNotOptimize(bench::bare_get(url));
    }
}

// The process's peak resident memory, in KiB.
long peak_memory_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every fetch goes to the loopback server, as the proxy of the environment. The server
    // process is started before any thread of this one.
    Services::instance().start();
    setenv("http_proxy", Services::instance().base_url.c_str(), 1);
    QApplication application(argc, argv);

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("batch_of_1000/from_empty", BM_BatchRun, 0)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("batch_of_1000/from_64MiB", BM_BatchRun, kLongHistoryBytes)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("bare_gets_9000", BM_BareCurlGets)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.seconds("bare_gets_9000/iterations:1/real_time");
    if (bare > 0)
        std::printf("\n%-44s %10.1f domains/s\n", "bare GETs, 9 per domain (baseline)",
                    kDomains / bare);
    for (const auto& [name, start] :
         {std::pair{"from_empty", std::size_t{0}}, std::pair{"from_64MiB", kLongHistoryBytes}}) {
        const double batch =
            reporter.seconds(std::string("batch_of_1000/") + name + "/iterations:1/real_time");
        if (batch <= 0 || bare <= 0)
            continue;
        std::printf("%-44s %10.1f domains/s   ratio %.2f (target >= 0.5, moonshot >= 0.9)\n",
                    (std::string("batch run of 1,000 domains ") + name).c_str(), kDomains / batch,
                    bare / batch);
        std::printf("%-44s %10.1f ms of its own per domain; history %.2f -> %.2f MiB\n", "",
                    (batch - bare) * 1e3 / kDomains, static_cast<double>(start) / (1 << 20),
                    static_cast<double>(history_bytes[start]) / (1 << 20));
    }
    std::printf("%-34s %12.1f MiB\n", "peak memory of the process",
                static_cast<double>(peak_memory_kib()) / 1024);
    benchmark::Shutdown();
    Services::instance().stop();
    std::filesystem::remove_all(folder());
    return 0;
}
