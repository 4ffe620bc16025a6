// The start-up of zerlith.exe as a user sees it, under Wine on the desktop the benchmark runs
// on: from the process's creation until its window is on the screen, painted, and the program
// waits for input. Beside it, in the same run: minimal_window.exe, which only shows one window
// (what Wine costs to start any windowed program), standard_controls_window.exe, the same window
// with the system's standard controls and none of the program's code (what Wine costs for a
// window like the main window), and a plain read of the history files (what the history adds
// at the least).
//   win32_startup_bench [rounds]   prints "<figure> <median ms>" lines, for the starts also
//                                   the fastest round

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "interleaved_rounds.h"
#include "win32_bench_files.h"

namespace zerlith::bench {
namespace {

std::string own_folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

struct Found {
    DWORD process;
    bool visible = false;
};

BOOL CALLBACK find_visible_window(HWND window, LPARAM found_address) {
    auto* found = reinterpret_cast<Found*>(found_address);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == found->process && IsWindowVisible(window)) {
        found->visible = true;
        return FALSE;
    }
    return TRUE;
}

bool has_visible_window(DWORD process) {
    Found found{process};
    EnumWindows(find_visible_window, reinterpret_cast<LPARAM>(&found));
    return found.visible;
}

// Starts the program in its folder and gives the milliseconds until its window is shown and
// the program waits for input (its first paint done); the process is then ended, untimed.
// Nothing when the program could not be started or showed no window.
std::optional<double> start_until_shown(const std::string& program, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string command_line = "\"" + program + "\"";
    if (!CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        return std::nullopt;
    }
    bool shown = false;
    for (;;) {
        if ((shown = has_visible_window(process.dwProcessId)))
            break;
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0)
            break;  // ended without a window
    }
    if (shown)
        WaitForInputIdle(process.hProcess, INFINITE);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return shown ? std::optional(ms) : std::nullopt;
}

// The program copied into a new folder with its data files beside it, `history` in each of
// the two report histories.
std::string program_folder(const char* name, const Text& history) {
    const std::string folder = temporary_folder(name);
    const std::string data = folder + "\\data\\";
    CopyFileA((own_folder() + "\\" ZERLITH_PROGRAM_FROM_BENCH).c_str(),
              (folder + "\\zerlith.exe").c_str(), FALSE);
    write_file(data + "url.txt", "www.example.com\r\n");
    for (const char* file : {"pr.txt", "pr2.txt"})
        write_file(data + file, history);
    return folder;
}

void remove_program_folder(const std::string& folder) {
    for (const char* file : {"pr.txt", "pr2.txt", "url.txt", "kavrin.txt"})
        DeleteFileA((folder + "\\data\\" + file).c_str());
    DeleteFileA((folder + "\\zerlith.exe").c_str());
    RemoveDirectoryA((folder + "\\data").c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace zerlith::bench

int main(int argc, char** argv) {
    using namespace zerlith::bench;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const std::string minimal_folder = own_folder();
    const std::string minimal = minimal_folder + "\\minimal_window.exe";
    const std::string standard = minimal_folder + "\\standard_controls_window.exe";
    const std::string empty = program_folder("zerlith_startup_empty", "");
    const std::string full = program_folder("zerlith_startup_full", history_of(32 * kMiB));
    const auto started = [](const std::string& folder) {
        return [folder] { return start_until_shown(folder + "\\zerlith.exe", folder).value_or(0); };
    };
    if (!start_until_shown(minimal, minimal_folder) ||
        !start_until_shown(standard, minimal_folder) ||
        !start_until_shown(empty + "\\zerlith.exe", empty)) {
        std::fputs("a program showed no window\n", stderr);
        return 1;
    }

    zerlith::Text copy;
    const std::vector<std::vector<double>> rounds_ms = interleaved_rounds_ms(
        rounds, {
                    [&] { return start_until_shown(minimal, minimal_folder).value_or(0); },
                    [&] { return start_until_shown(standard, minimal_folder).value_or(0); },
                    started(empty),
                    [&] {
                        return timed_ms([&] {
                            copy = read_file(full + "\\data\\pr.txt");
                            copy = read_file(full + "\\data\\pr2.txt");
                        });
                    },
                    started(full),
                });
    // The medians, and the fastest rounds: on a machine that other work keeps busy, the
    // fastest start of each program is the one least delayed by that work.
    std::vector<double> ms;
    std::vector<double> fastest;
    for (const std::vector<double>& samples : rounds_ms) {
        ms.push_back(median(samples));
        fastest.push_back(*std::min_element(samples.begin(), samples.end()));
    }
    std::printf("%-48s %10s    %10s\n", "", "median", "fastest");
    const auto print_both = [&](const char* figure, std::size_t i) {
        std::printf("%-48s %10.2f ms %10.2f ms\n", figure, ms[i], fastest[i]);
    };
    const auto print_ratio = [&](const char* figure, std::size_t i, std::size_t of) {
        std::printf("%-48s %10.2f    %10.2f\n", figure, ms[i] / ms[of], fastest[i] / fastest[of]);
    };
    print_both("a window of minimal_window.exe (baseline)", 0);
    print_both("standard_controls_window.exe (baseline)", 1);
    print_both("zerlith.exe with empty histories", 2);
    print_ratio("  ratio to minimal_window.exe", 2, 0);
    print_ratio("  ratio to standard_controls_window.exe", 2, 1);
    print_ratio("  standard_controls_window.exe to minimal", 1, 0);
    print("read the two 32 MiB files (baseline)", ms[3]);
    print("zerlith.exe with 2 x 32 MiB of history", ms[4]);
    print("  the history adds", ms[4] - ms[2]);
    std::printf("%-48s %10.2f\n", "  ratio to the read", (ms[4] - ms[2]) / ms[3]);

    remove_program_folder(empty);
    remove_program_folder(full);
    return 0;
}
