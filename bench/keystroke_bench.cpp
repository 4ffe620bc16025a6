// A keystroke in 多行域名编辑框 until data/url.txt holds it, through the real program on a
// desktop of its own (Xvfb with openbox, keys sent with xdotool): while the window is idle,
// and while a batch run appends to a 64 MiB batch report history. A loopback server stands
// in for every service as the program's proxy. Prints the median and the 90th percentile of
// both and their ratio.
//
// A sample is timed from just before xdotool is started until url.txt has grown by the
// typed byte; starting xdotool is part of both figures alike.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/desktop_session.h"
#include "e2e/installed_program.h"
#include "e2e/running_program.h"
#include "e2e/window_points.h"
#include "report_history.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;
constexpr int kDomains = 3000;  // a run that lasts well beyond the samples
constexpr int kSamples = 25;
constexpr auto kPatience = std::chrono::seconds(30);

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "keystroke_bench: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

std::string domain(int i) {
    return "k" + std::to_string(i) + ".com";
}

std::optional<std::uintmax_t> size_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<std::uintmax_t>(status.st_size);
}

// Waits until the file is `bytes` long; false when it is not within the patience.
bool wait_for_size(const std::string& path, std::uintmax_t bytes) {
    const Clock::time_point give_up = Clock::now() + kPatience;
    while (Clock::now() < give_up) {
        if (size_of(path) == bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

struct Figures {
    double median_ms = 0;
    double p90_ms = 0;
};

Figures figures_of(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double share) {
        return samples[static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1))];
    };
    return {at(0.5), at(0.9)};
}

// Types one letter after another at the end of 多行域名编辑框; the time each took to reach
// url.txt.
std::vector<double> keystrokes(e2e::RunningProgram& program, const std::string& list_file) {
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        const std::optional<std::uintmax_t> before = size_of(list_file);
        if (!before)
            fail("url.txt is gone");
        const Clock::time_point pressed = Clock::now();
        if (!program.press_keys("x"))
            fail("xdotool could not press a key");
        if (!wait_for_size(list_file, *before + 1))
            fail("a keystroke never reached url.txt");
        samples.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return samples;
}

}  // namespace
}  // namespace zerlith

int main() {
    using namespace zerlith;
    e2e::DesktopSession desktop;
    if (!desktop.ready())
        fail("no desktop: " + desktop.failure());
    e2e::InstalledProgram installed{ZERLITH_PROGRAM};

    std::string list;
    std::map<std::string, std::string> pages;
    for (int i = 0; i < kDomains; ++i) {
        list += domain(i) + "\r\n";
        pages.merge(zerlith::testing::service_pages(domain(i)));
    }
    const Text history = bench::report_history(kHistoryBytes);
    zerlith::testing::write_file(installed.data_file("url.txt"), list);
    zerlith::testing::write_file(installed.data_file("pr2.txt"), history);
    const std::string list_file = installed.data_file("url.txt");
    const std::string report_file = installed.data_file("pr2.txt");

    zerlith::testing::LoopbackHttpServer services{zerlith::testing::exact_routes(std::move(pages))};
    e2e::RunningProgram program(desktop, installed, services.base_url(), installed.app_folder());
    if (!program.wait_for_window())
        fail("the program's window was never shown:\n" + program.output());

    // The caret at the end of the domain list: each letter is an append.
    if (!program.click(e2e::kDomainListBox) || !program.press_keys("ctrl+End"))
        fail("cannot put the caret into the domain list");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Figures idle = figures_of(keystrokes(program, list_file));

    if (!program.click(e2e::kBatchButton))
        fail("cannot press the batch button");
    const Clock::time_point give_up = Clock::now() + kPatience;
    while (size_of(report_file).value_or(0) <= history.size() && Clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (size_of(report_file).value_or(0) <= history.size())
        fail("the batch run never appended to pr2.txt");
    if (!program.click(e2e::kDomainListBox) || !program.press_keys("ctrl+End"))
        fail("cannot put the caret back into the domain list");
    const std::uintmax_t run_before = size_of(report_file).value_or(0);
    const Figures busy = figures_of(keystrokes(program, list_file));
    const std::uintmax_t run_after = size_of(report_file).value_or(0);
    const bool run_went_on = run_after > run_before &&
                             services.requests().size() < static_cast<std::size_t>(kDomains) * 9;

    std::printf("%-52s %10s %10s\n", "keystroke to saved url.txt", "median", "p90");
    std::printf("%-52s %7.1f ms %7.1f ms\n", "idle window (baseline)", idle.median_ms, idle.p90_ms);
    std::printf("%-52s %7.1f ms %7.1f ms\n", "during a batch run onto a 64 MiB pr2.txt",
                busy.median_ms, busy.p90_ms);
    std::printf("%-52s %10.2f %10.2f   p90 target <= 3 (moonshot <= 1.5)\n", "ratio",
                busy.median_ms / idle.median_ms, busy.p90_ms / idle.p90_ms);
    std::printf("the run appended %.2f MiB while the keys were timed%s\n",
                static_cast<double>(run_after - run_before) / (1 << 20),
                run_went_on ? "" : " (it did not go on throughout: the figure is not valid)");
    return run_went_on ? EXIT_SUCCESS : EXIT_FAILURE;
}
