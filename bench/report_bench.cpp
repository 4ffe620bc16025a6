// zerlith-report on a 64 MiB batch history, to both its files, beside a plain read of the same
// history measured in the same run: the time of each (the median and the best of a few rounds,
// the file in the page cache; the machine's load beside them, since on a busy machine the wall
// time mostly measures the others' work) and the program's peak memory beside the history's
// size.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lookups/gbk_conversion.h"

extern char** environ;

namespace {

constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;
constexpr int kRounds = 9;
constexpr std::size_t kDomainsPerRun = 200;

// A batch history as the batch runs leave it: runs of 200 domains, one value in twenty a
// fallback text, each run ended by its run footer.
std::string batch_history(std::size_t bytes) {
    const char* const names[] = {"PR",       "百度权重", "百度快照", "百度收录", "谷歌收录",
                                 "搜搜收录", "雅虎外链", "百度外链", "谷歌外链"};
    std::vector<std::string> labels;
    for (const char* name : names)
        labels.push_back(zerlith::system_text(std::string(" ") + name + "："));
    const std::string header = zerlith::system_text(" 域名： ");
    const std::string block_footer = zerlith::system_text(" =====   报告完毕  =====\r\n\r\n");
    const std::string run_footer = zerlith::system_text(" =====   打完收工  =====\r\n\r\n");
    const std::string timeout = zerlith::system_text("超时");
    const std::string not_first = zerlith::system_text("首页不在前十");
    std::mt19937 random(11);
    std::string text;
    text.reserve(bytes + 4096);
    while (text.size() < bytes) {
        for (std::size_t d = 0; d < kDomainsPerRun && text.size() < bytes; ++d) {
            text += header + "site" + std::to_string(d) + ".example.com\r\n\r\n";
            for (std::size_t m = 0; m < labels.size(); ++m) {
                text += labels[m];
                if (random() % 20 == 0)
                    text += m == 1 ? timeout : m == 2 ? not_first : "0";
                else if (m == 2)
                    text += "2012-" + std::to_string(1 + random() % 12) + "-" +
                            std::to_string(1 + random() % 28);
                else
                    text += std::to_string(m < 2 ? random() % 10 : random() % 5000000);
                text += m + 1 == labels.size() ? "\r\n\r\n" : "\r\n";
            }
            text += block_footer;
        }
        text += run_footer;
    }
    return text;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double cpu_milliseconds(const struct rusage& usage) {
    return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) /
           1e3;
}

struct Timing {
    double wall_ms;
    double cpu_ms;
};

Timing plain_read(const std::string& path) {
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat status {};
    ::fstat(fd, &status);
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    const double elapsed = milliseconds_since(start);
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    if (filled != bytes.size())
        std::abort();
    return {elapsed, cpu_milliseconds(after) - cpu_milliseconds(before)};
}

struct ProgramRun {
    Timing timing;
    long peak_kib;
};

ProgramRun run_program(const std::string& program, const std::string& history) {
    std::string program_argument = program, history_argument = history;
    char* arguments[] = {program_argument.data(), history_argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ) != 0)
        std::abort();
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double elapsed = milliseconds_since(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return {{elapsed, cpu_milliseconds(usage)}, usage.ru_maxrss};
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("zerlith_report_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "data");
    const std::string program = (folder / "zerlith-report").string();
    fs::copy_file(ZERLITH_REPORT_PROGRAM, program);
    const std::string history = (folder / "data" / "pr2.txt").string();
    { std::ofstream(history, std::ios::binary) << batch_history(kHistoryBytes); }

    std::vector<double> read_wall, read_cpu, run_wall, run_cpu;
    long peak_kib = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Timing read = plain_read(history);
        read_wall.push_back(read.wall_ms);
        read_cpu.push_back(read.cpu_ms);
        const ProgramRun run = run_program(program, history);
        run_wall.push_back(run.timing.wall_ms);
        run_cpu.push_back(run.timing.cpu_ms);
        peak_kib = std::max(peak_kib, run.peak_kib);
    }
    const auto best = [](const std::vector<double>& figures) {
        return *std::min_element(figures.begin(), figures.end());
    };
    const auto median = [](std::vector<double> figures) {
        std::sort(figures.begin(), figures.end());
        return figures[figures.size() / 2];
    };
    const double history_mib = static_cast<double>(fs::file_size(history)) / (1 << 20);
    const double peak_mib = static_cast<double>(peak_kib) / 1024;
    double load[1] = {0};
    ::getloadavg(load, 1);
    std::printf(
        "history: %.1f MiB batch history (%zu domains a run); table %.1f MiB, page %.1f MiB\n",
        history_mib, kDomainsPerRun,
        static_cast<double>(fs::file_size(folder / "reports" / "history.csv")) / (1 << 20),
        static_cast<double>(fs::file_size(folder / "reports" / "history.html")) / (1 << 20));
    std::printf(
        "%d rounds, load average %.1f; median (best)  wall time               CPU time "
        "(user + system)\n",
        kRounds, load[0]);
    const auto print = [&](const char* what, const std::vector<double>& wall,
                           const std::vector<double>& cpu, bool ratio) {
        std::printf("%-38s %7.1f (%6.1f) ms", what, median(wall), best(wall));
        if (ratio)
            std::printf(" %5.2fx", median(wall) / median(read_wall));
        std::printf(" %7.1f (%6.1f) ms", median(cpu), best(cpu));
        if (ratio)
            std::printf(" %5.2fx  (target <= 3x)", median(cpu) / median(read_cpu));
        std::printf("\n");
    };
    print("plain read of the history (baseline):", read_wall, read_cpu, false);
    print("zerlith-report, both files:", run_wall, run_cpu, true);
    std::printf(
        "best ratios: wall %.2fx, CPU %.2fx\n"
        "peak memory of zerlith-report:        %8.1f MiB = %.2f x the history (target <= 1.5)\n",
        best(run_wall) / best(read_wall), best(run_cpu) / best(read_cpu), peak_mib,
        peak_mib / history_mib);
    fs::remove_all(folder);
    return 0;
}
