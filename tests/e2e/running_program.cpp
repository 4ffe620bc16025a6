/*
 * Drives the installed program on a test desktop through X command-line tools. The constructor
 * launches it as a child process with an environment built here. wait_for_window polls until its
 * main window is found, framed and at rest, and stores that window's id in window_. place, click,
 * double_click and close_through_window_manager all act on that id, so they need a successful
 * wait_for_window first. Every tool run has the same deadline, and failures come back as gtest
 * assertion results that carry the command, the program's output or the desktop's logs.
 */
#include "e2e/running_program.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zerlith::e2e {

using testing::environment_value;
using testing::ExitStatus;
using testing::run_tool;
using testing::ToolResult;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A 60 s wait with this step polls about 600 times, each round costing up to four X tool runs.
constexpr auto kPollStep = milliseconds(100);
// Applies to each X tool run separately, so one place() call may take up to three times this long.
constexpr auto kToolDeadline = std::chrono::seconds(30);
// Typing slower than xdotool's default leaves every key time to arrive under a loaded CI.
constexpr const char* kTypingDelayMs = "40";

// This is the program's whole environment, since the constructor sets environment_alone: a
// variable not added here is absent in the program. The opener folder leads PATH so its commands
// are found before any of the same name on the test's PATH.
std::vector<std::string> program_environment(const DesktopSession& desktop,
                                             const InstalledProgram& installed,
                                             const std::string& proxy_url) {
    std::vector<std::string> environment = {
        "DISPLAY=" + desktop.display(),
        "QT_QPA_PLATFORM=xcb",
        "http_proxy=" + proxy_url,
        "PATH=" + installed.opener_folder() + ":" + environment_value("PATH"),
        "HOME=" + installed.home_folder(),
        "XDG_RUNTIME_DIR=" + installed.runtime_folder(),
    };
    // An unset or empty LANG in the test falls back to C.UTF-8, so the program always gets some
    // locale.
    const std::string language = environment_value("LANG");
    environment.push_back("LANG=" + (language.empty() ? std::string("C.UTF-8") : language));
    // A sanitizer build of the program takes its options from the test's environment.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const std::string value = environment_value(name);
        if (!value.empty())
            environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
}

// Reads the integer after the first occurrence of label; the stream skips blanks, so "Width: 640"
// gives 640. A missing label or no digits after it gives nullopt.
std::optional<int> number_after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return std::nullopt;
    std::istringstream rest(text.substr(at + label.size()));
    int value = 0;
    if (!(rest >> value))
        return std::nullopt;
    return value;
}

}  // namespace

// desktop_ is held by reference, so the DesktopSession must outlive this object. The child is
// started here, and its output goes to the installed program's log file.
RunningProgram::RunningProgram(const DesktopSession& desktop, const InstalledProgram& installed,
                               const std::string& proxy_url, const std::string& working_folder,
                               const std::vector<std::string>& arguments)
    : desktop_(desktop),
      process_(testing::ChildProcess::Options{
          .program = installed.program_file(),
          .arguments = arguments,
          .environment = program_environment(desktop, installed, proxy_url),
          .environment_alone = true,
          .working_directory = working_folder,
          .output_file = installed.log_file(),
          .error_file = {},
          .pass_fd = -1,
      }) {}

::testing::AssertionResult RunningProgram::wait_for_window(std::chrono::milliseconds at_most) {
    if (!process_.started())
        return ::testing::AssertionFailure() << "the program could not be started";
    const auto deadline = Clock::now() + at_most;
    std::optional<WindowPlace> last;
    while (Clock::now() < deadline) {
        // Checked each round so that a crash ends the wait at once, with the exit status and
        // output, instead of running to the deadline.
        if (!process_.running()) {
            return ::testing::AssertionFailure()
                   << "the program ended before its window was shown: "
                   << process_.wait_for_exit(milliseconds(0))->describe() << "\n"
                   << output();
        }
        // The search runs only until an id is found; after that the same id is kept for the rest
        // of the object's life.
        if (window_.empty())
            window_ = find_window_titled("ZerlithV3\\.1");
        if (!window_.empty()) {
            // Framed and at rest: the same place twice in a row, frame extents known.
            const std::optional<WindowPlace> now = place();
            // Both places must be identical: a window the manager moves from (0, 0) to (10, 30)
            // between two rounds passes only on the round after it stops moving. frame_top > 0
            // means the frame extents were read.
            if (now && now->reparented && now->frame_top > 0 && last && *now == *last)
                return ::testing::AssertionSuccess();
            last = now;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return ::testing::AssertionFailure() << "no framed main window within " << at_most.count()
                                         << " ms (window id '" << window_ << "')\nprogram output:\n"
                                         << output() << "\n"
                                         << desktop_.logs();
}

// Returns nullopt when xwininfo fails, the window is not viewable, or any of the four geometry
// numbers is missing. A failed xprop is not fatal: the frame extents simply stay zero.
std::optional<WindowPlace> RunningProgram::place() const {
    const ToolResult info = desktop_.x_tool({"xwininfo", "-id", window_}, kToolDeadline);
    const ToolResult tree = desktop_.x_tool({"xwininfo", "-tree", "-id", window_}, kToolDeadline);
    const ToolResult extents =
        desktop_.x_tool({"xprop", "-id", window_, "_NET_FRAME_EXTENTS"}, kToolDeadline);
    if (!info.succeeded() || !tree.succeeded())
        return std::nullopt;
    if (info.output.find("Map State: IsViewable") == std::string::npos)
        return std::nullopt;
    WindowPlace place;
    const auto x = number_after(info.output, "Absolute upper-left X:");
    const auto y = number_after(info.output, "Absolute upper-left Y:");
    const auto width = number_after(info.output, "Width:");
    const auto height = number_after(info.output, "Height:");
    if (!x || !y || !width || !height)
        return std::nullopt;
    place.x = *x;
    place.y = *y;
    place.width = *width;
    place.height = *height;
    // "Parent window id: 0x400005 (has no name)", or "... (the root window) ..." when the
    // manager has not put the window into a frame.
    const std::size_t parent = tree.output.find("Parent window id:");
    if (parent != std::string::npos) {
        // When the line has no newline, npos minus parent is huge, so substr takes the rest of the
        // output.
        const std::string line =
            tree.output.substr(parent, tree.output.find('\n', parent) - parent);
        place.reparented = line.find("the root window") == std::string::npos;
    }
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 1": left, right, top, bottom.
    const std::size_t values = extents.output.find("= ");
    if (extents.succeeded() && values != std::string::npos) {
        // For "= 1, 1, 20, 1" this gives left 1, right 1, top 20, bottom 1.
        std::istringstream numbers(extents.output.substr(values + 2));
        char comma = 0;
        numbers >> place.frame_left >> comma >> place.frame_right >> comma >> place.frame_top >>
            comma >> place.frame_bottom;
        // A partial read zeroes all four extents, so a half-read frame never counts as a frame and
        // wait_for_window keeps waiting.
        if (!numbers)
            place.frame_left = place.frame_right = place.frame_top = place.frame_bottom = 0;
    }
    return place;
}

::testing::AssertionResult RunningProgram::xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ToolResult result = desktop_.x_tool(argv, kToolDeadline);
    if (result.succeeded())
        return ::testing::AssertionSuccess();
    std::string command;
    // Rebuilds the command line for the failure message, for example "xdotool key alt+F4 failed:
    // ...".
    for (const std::string& a : argv)
        command += a + " ";
    return ::testing::AssertionFailure()
           << command << "failed: "
           << (result.status ? result.status->describe() : std::string("no end in time"));
}

::testing::AssertionResult RunningProgram::click(ClientPoint point) {
    // The point is relative to the client window. Moving the pointer to screen (0, 0) afterwards
    // takes it out of the window.
    return xdotool({"mousemove", "--window", window_, std::to_string(point.x),
                    std::to_string(point.y), "click", "1", "mousemove", "0", "0"});
}

::testing::AssertionResult RunningProgram::double_click(ClientPoint point) {
    // The two clicks are 80 ms apart.
    return xdotool({"mousemove", "--window", window_, std::to_string(point.x),
                    std::to_string(point.y), "click", "--repeat", "2", "--delay", "80", "1",
                    "mousemove", "0", "0"});
}

// Limited to visible windows of this process. The first id listed is returned, and a failed search
// or empty output gives "".
std::string RunningProgram::find_window_titled(const std::string& title_pattern) const {
    const ToolResult found =
        desktop_.x_tool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                         std::to_string(process_.pid()), "--name", title_pattern},
                        kToolDeadline);
    std::istringstream ids(found.output);
    std::string id;
    if (found.succeeded() && (ids >> id))
        return id;
    return {};
}

::testing::AssertionResult RunningProgram::press_keys_in(const std::string& window,
                                                         const std::string& keys) {
    // --sync waits until the window really is active, so the keys are not sent to whichever window
    // had the focus before.
    const auto activated = xdotool({"windowactivate", "--sync", window});
    if (!activated)
        return activated;
    return xdotool({"key", "--delay", kTypingDelayMs, keys});
}

::testing::AssertionResult RunningProgram::press_keys(const std::string& keys) {
    return xdotool({"key", "--delay", kTypingDelayMs, keys});
}

::testing::AssertionResult RunningProgram::type(const std::string& text) {
    return xdotool({"type", "--delay", kTypingDelayMs, text});
}

::testing::AssertionResult RunningProgram::close_through_window_manager() {
    // As a user would: bring the window to the front, then the manager's close key.
    const auto activated = xdotool({"windowactivate", "--sync", window_});
    if (!activated)
        return activated;
    return xdotool({"key", "alt+F4"});
}

// Each part is gathered independently, so a window or process that is already gone still yields
// the other parts.
std::string RunningProgram::diagnosis() const {
    std::ostringstream text;
    const ToolResult window = desktop_.x_tool({"xwininfo", "-id", window_}, kToolDeadline);
    text << "window " << window_ << ": "
         << (!window.succeeded()                                     ? "gone"
             : window.output.find("IsViewable") != std::string::npos ? "still shown"
                                                                     : "there, not shown")
         << "\n";
    const ToolResult active = desktop_.x_tool({"xdotool", "getactivewindow"}, kToolDeadline);
    const ToolResult focus = desktop_.x_tool({"xdotool", "getwindowfocus"}, kToolDeadline);
    text << "active window: " << active.output << "focused window: " << focus.output;
    const std::string tasks = "/proc/" + std::to_string(process_.pid()) + "/task";
    std::error_code error;
    // The error_code overload means a process whose /proc entry is gone gives no thread lines
    // instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "stat");
        std::ifstream wchan(task.path() / "wchan");
        std::string stat_line;
        std::string wait_channel;
        std::getline(stat, stat_line);
        std::getline(wchan, wait_channel);
        // Keeps everything up to the state field. For "1234 (a b) S 1 ..." the last ')' plus two
        // reaches 'S', and the next space ends the cut at "1234 (a b) S". rfind copes with names
        // that hold ')' or spaces.
        text << "thread " << stat_line.substr(0, stat_line.find(' ', stat_line.rfind(')') + 2))
             << " in " << wait_channel << "\n";
    }
    // gdb gets only PATH from the test's environment. Its output is appended as it is, whether or
    // not it attached.
    const ToolResult stacks = run_tool(
        {"gdb", "-p", std::to_string(process_.pid()), "-batch", "-ex", "thread apply all bt"},
        {"PATH=" + environment_value("PATH")}, kToolDeadline);
    text << stacks.output;
    return text.str();
}

// Forwards to the child process wait, which gives nullopt when the program has not ended within
// at_most.
std::optional<ExitStatus> RunningProgram::wait_for_exit(std::chrono::milliseconds at_most) {
    return process_.wait_for_exit(at_most);
}

}  // namespace zerlith::e2e
