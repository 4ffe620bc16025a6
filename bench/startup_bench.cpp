// Start-up of the real program with report histories in its data files: from starting the
// `zerlith` program file until its window is mapped on the display, beside the same start
// with an empty data folder and beside reading the two history files alone; and the peak
// memory of the started process.
//
// Each start runs a copy of the program file in a folder of its own, with its data/ beside
// it, on a virtual display (Xvfb) that this benchmark starts and ends; no window manager, so
// the window is mapped the moment the program shows it. A start is timed from posix_spawn to
// the MapNotify of the program's top-level window, seen on the display's root window. The
// peak memory is the process's VmHWM once the window is up, read before it is ended with
// SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_report.h"
#include "report_history.h"

extern char** environ;

namespace zerlith {
namespace {

constexpr const char* kProgram = ZERLITH_PROGRAM;
constexpr std::size_t kHistoryBytes = std::size_t{32} << 20;  // each of pr.txt and pr2.txt
constexpr double kMiB = 1 << 20;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            posix_spawn_file_actions_t* actions) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data());
    if (spawned != 0)
        fail("cannot start " + arguments[0] + ": " + std::strerror(spawned));
    return pid;
}

void end_process(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "WAYLAND_DISPLAY" && changes.find(name) == changes.end())
            environment.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        environment.push_back(name + "=" + value);
    return environment;
}

// An Xvfb server of this benchmark's own; it picks a free display number and reports it.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            fail("no pipe");
        // Above the descriptors the child is given, so the dup2 below really duplicates.
        const int write_end = ::fcntl(report[1], F_DUPFD_CLOEXEC, 10);
        ::close(report[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, write_end, 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                     environment_with({}), &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(write_end);
        std::string number;
        pollfd ready{.fd = report[0], .events = POLLIN, .revents = 0};
        char byte = 0;
        while (::poll(&ready, 1, 20000) > 0 && ::read(report[0], &byte, 1) == 1 && byte != '\n')
            number += byte;
        ::close(report[0]);
        if (number.empty()) {
            end_process(pid_);
            fail("Xvfb did not start");
        }
        name_ = ":" + number;
    }
    ~VirtualDisplay() { end_process(pid_); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// Watches the display's root window for top-level windows being mapped.
class MapWatch {
  public:
    explicit MapWatch(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            fail("cannot connect to display " + display);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        pid_atom_ = intern("_NET_WM_PID");
        xcb_flush(connection_);
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    void forget_earlier_events() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
    }

    // The moment a top-level window of process `pid` was seen mapped; nullopt when the
    // process ended first or nothing was mapped within `patience`.
    std::optional<Clock::time_point> wait_for_window_of(pid_t pid, std::chrono::seconds patience) {
        const Clock::time_point give_up = Clock::now() + patience;
        while (Clock::now() < give_up) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const Clock::time_point seen = Clock::now();
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const bool ours = mapped && !map->override_redirect && pid_of(map->window) == pid;
                std::free(event);
                if (ours)
                    return seen;
            }
            if (xcb_connection_has_error(connection_))
                fail("the display connection broke");
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return std::nullopt;
            pollfd ready{
                .fd = xcb_get_file_descriptor(connection_), .events = POLLIN, .revents = 0};
            ::poll(&ready, 1, 50);
        }
        return std::nullopt;
    }

  private:
    xcb_atom_t intern(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        xcb_atom_t atom = XCB_ATOM_NONE;
        if (reply != nullptr)
            atom = reply->atom;
        std::free(reply);
        return atom;
    }

    pid_t pid_of(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, pid_atom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t pid_atom_ = XCB_ATOM_NONE;
};

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.good())
        fail("cannot write " + path.string());
}

// A copy of the program file in a temporary folder, with its data/ beside it.
class ProgramCopy {
  public:
    explicit ProgramCopy(bool with_history) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zerlith-start-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            fail("no temporary folder");
        folder_ = pattern;
        std::filesystem::copy_file(kProgram, folder_ / "zerlith");
        std::filesystem::create_directory(folder_ / "data");
        if (with_history) {
            write_file(folder_ / "data" / "pr.txt", bench::report_history(kHistoryBytes, 7));
            write_file(folder_ / "data" / "pr2.txt", bench::report_history(kHistoryBytes, 8));
        }
    }
    ~ProgramCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    std::filesystem::path program() const { return folder_ / "zerlith"; }
    std::filesystem::path data_file(const char* name) const { return folder_ / "data" / name; }

  private:
    std::filesystem::path folder_;
};

// The peak resident size of the process so far, in bytes; 0 when it cannot be read.
double peak_memory_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) * 1024;
    }
    return 0;
}

VirtualDisplay* display = nullptr;
MapWatch* watch = nullptr;
std::map<bool, double> peak_memory;  // with history or not -> bytes, the highest seen

struct Start {
    double seconds = 0;
    double peak_bytes = 0;
};

// One start of the program until its window is shown; the process is ended afterwards.
std::optional<Start> start_until_shown(const ProgramCopy& copy) {
    watch->forget_earlier_events();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::vector<std::string> environment =
        environment_with({{"DISPLAY", display->name()}, {"QT_QPA_PLATFORM", "xcb"}});
    const Clock::time_point started = Clock::now();
    const pid_t pid = spawn({copy.program().string()}, environment, &actions);
    posix_spawn_file_actions_destroy(&actions);
    const std::optional<Clock::time_point> shown =
        watch->wait_for_window_of(pid, std::chrono::seconds(30));
    if (!shown) {
        end_process(pid);
        return std::nullopt;
    }
    // Let the first frame be drawn before the peak is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Start start;
    start.seconds = std::chrono::duration<double>(*shown - started).count();
    start.peak_bytes = peak_memory_of(pid);
    end_process(pid);
    return start;
}

void StartToWindowShown(benchmark::State& state, bool with_history) {
    const ProgramCopy copy(with_history);
    // The first start pays for loading the libraries from disk; it is not counted.
    if (!start_until_shown(copy)) {
        state.SkipWithError("the program's window was never shown");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const std::optional<Start> start = start_until_shown(copy);
        if (!start) {
            state.SkipWithError("the program's window was never shown");
            return;
        }
        state.SetIterationTime(start->seconds);
        peak = std::max(peak, start->peak_bytes);
    }
    if (with_history) {
        const auto saved = std::filesystem::file_size(copy.data_file("pr.txt"));
        if (saved != kHistoryBytes)
            state.SkipWithError("the start changed data/pr.txt");
    }
    state.counters["peak_MiB"] = peak / kMiB;
    peak_memory[with_history] = peak;
}

std::string read_whole(const std::filesystem::path& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        fail("cannot read " + path.string());
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(read);
    return bytes;
}

// Baseline: the two history files read whole, nothing else.
void ReadHistoryFiles(benchmark::State& state) {
    const ProgramCopy copy(true);
    for (auto _ : state) {
        const std::string single = read_whole(copy.data_file("pr.txt"));
        const std::string batch = read_whole(copy.data_file("pr2.txt"));
        benchmark::DoNotOptimize(single.data());
        benchmark::DoNotOptimize(batch.data());
    }
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    benchmark::Initialize(&argc, argv);
    display = new VirtualDisplay;
    watch = new MapWatch(display->name());

    const std::string with_history = "start_to_window_shown/history_2x32MiB";
    const std::string empty = "start_to_window_shown/empty_data";
    const std::string reading = "read_two_history_files";
    benchmark::RegisterBenchmark(with_history.c_str(), StartToWindowShown, true)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(empty.c_str(), StartToWindowShown, false)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(reading.c_str(), ReadHistoryFiles)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    delete watch;
    delete display;

    bench::print_extra("shown: with 2x32 MiB, empty data",
                       reporter.seconds(with_history + "/iterations:10/manual_time"),
                       reporter.seconds(empty + "/iterations:10/manual_time"),
                       "extra for the history vs reading the files",
                       reporter.seconds(reading + "/real_time"), "<= 4 (moonshot <= 2)");
    const double peak = peak_memory[true];
    const double peak_empty = peak_memory[false];
    if (peak > 0 && peak_empty > 0) {
        const double history = 2.0 * static_cast<double>(kHistoryBytes);
        std::printf("%-44s %9.1f MiB %9.1f MiB\n", "peak memory: with 2x32 MiB, empty data",
                    peak / kMiB, peak_empty / kMiB);
        std::printf("%-44s %9.1f MiB %9.1f MiB %8.2f   %s\n",
                    "peak above the empty program vs the history", (peak - peak_empty) / kMiB,
                    history / kMiB, (peak - peak_empty) / history, "<= 1.3 (moonshot <= 1.1)");
    }
    benchmark::Shutdown();
    return 0;
}
