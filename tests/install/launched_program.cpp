/*
 * Starts an installed program on a test desktop and drives its main window with the X tools that
 * the desktop session runs. The constructor builds the start options from the scratch folder,
 * which must already exist, and then creates the child process. wait_for_window finds the window
 * id by the child's pid and waits until the window's framed position holds still. window_property,
 * click and close_through_window_manager all act on that stored id, which stays empty until
 * wait_for_window has found it. Every X tool call gets a 30-second deadline.
 */
#include "install/launched_program.h"

#include <filesystem>
#include <sstream>
#include <thread>

namespace zerlith::install {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The pause between looks for the window; with the default 60 s wait this allows at most about 600
// rounds, and fewer when each round's tool calls take time.
constexpr auto kPollStep = std::chrono::milliseconds(100);
constexpr auto kToolDeadline = std::chrono::seconds(30);
// Passed to xdotool as text: the milliseconds between typed keys.
constexpr const char* kTypingDelayMs = "40";

// The scratch folder made ready before the program starts: bin/xdg-open and runtime/.
testing::ChildProcess::Options start_options(const e2e::DesktopSession& desktop,
                                             const std::string& launcher,
                                             const std::string& working_folder,
                                             const std::string& home,
                                             const testing::TempFolder& scratch) {
    fs::create_directories(scratch.path() / "bin");
    fs::create_directories(scratch.path() / "runtime");
    // Owner-only read, write and search, replacing any other bits, because XDG_RUNTIME_DIR is
    // expected to be private to its user.
    fs::permissions(scratch / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const std::string opener = scratch / "bin/xdg-open";
    testing::write_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                                    scratch / "opened-pages.log" + "'\nexit 0\n");
    fs::permissions(opener, fs::perms::owner_all, fs::perm_options::replace);

    // scratch/bin comes ahead of the inherited PATH, so this xdg-open is found before any other.
    std::vector<std::string> environment = {
        "DISPLAY=" + desktop.display(),
        "QT_QPA_PLATFORM=xcb",
        "PATH=" + scratch / "bin" + ":" + testing::environment_value("PATH"),
        "HOME=" + home,
        "XDG_RUNTIME_DIR=" + scratch / "runtime",
        "LANG=C.UTF-8",
    };
    // Sanitizer settings are copied from the test's own environment, but only when they are set
    // and not empty.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const std::string value = testing::environment_value(name);
        if (!value.empty())
            environment.push_back(std::string(name) + "=" + value);
    }
    // The program's output goes to program.log in the scratch folder, and no descriptor is handed
    // to the child.
    return {.program = launcher,
            .arguments = {},
            .environment = environment,
            .environment_alone = true,
            .working_directory = working_folder,
            .output_file = scratch / "program.log",
            .error_file = {},
            .pass_fd = -1};
}

}  // namespace

// Members are built in the order they are declared: scratch_ is declared before process_, so
// start_options gets a folder that already exists. Declaring them in the other order would pass a
// folder that is not yet built.
LaunchedProgram::LaunchedProgram(const e2e::DesktopSession& desktop, const std::string& launcher,
                                 const std::string& working_folder, const std::string& home)
    : desktop_(desktop),
      process_(start_options(desktop, launcher, working_folder, home, scratch_)) {}

::testing::AssertionResult LaunchedProgram::wait_for_window(std::chrono::milliseconds at_most) {
    // A process that never started fails at once instead of waiting out the deadline.
    if (!process_.started())
        return ::testing::AssertionFailure() << "the program could not be started";
    const auto deadline = Clock::now() + at_most;
    std::string last_place;
    while (Clock::now() < deadline) {
        // Checked on every round, so a crash is reported at once, with the program's output,
        // instead of after the timeout.
        if (!process_.running())
            return ::testing::AssertionFailure()
                   << "the program ended before its window was shown:\n"
                   << output();
        if (window_.empty()) {
            // Searches by the child's pid and by a title regex with an escaped dot. On failure
            // window_ stays empty and the search runs again on the next round.
            const testing::ToolResult found =
                desktop_.x_tool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                 std::to_string(process_.pid()), "--name", "ZerlithV3\\.1"},
                                kToolDeadline);
            std::istringstream ids(found.output);
            // Only the first id printed is kept.
            if (found.succeeded())
                ids >> window_;
        }
        // Framed by the window manager and at rest: the same place twice in a row.
        if (!window_.empty()) {
            const std::string place = framed_place();
            // The place must be the same non-empty text on two rounds 100 ms apart. An empty place
            // also overwrites last_place, so after "" the next two non-empty looks must match each
            // other.
            if (!place.empty() && place == last_place)
                return ::testing::AssertionSuccess();
            last_place = place;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // On timeout the message carries both the program's output and the desktop's logs.
    return ::testing::AssertionFailure()
           << "no main window within " << at_most.count() << " ms; the program wrote:\n"
           << output() << "\n"
           << desktop_.logs();
}

std::string LaunchedProgram::framed_place() const {
    // _NET_FRAME_EXTENTS holds a value (shown by " = " in xprop's output) only once a window
    // manager has framed the window; together with IsViewable this keeps the result empty until
    // then.
    const testing::ToolResult extents = window_property("_NET_FRAME_EXTENTS");
    const testing::ToolResult info = desktop_.x_tool({"xwininfo", "-id", window_}, kToolDeadline);
    if (!extents.succeeded() || extents.output.find(" = ") == std::string::npos ||
        !info.succeeded() || info.output.find("IsViewable") == std::string::npos)
        return {};
    // The text returned runs from the "Absolute upper-left X:" line up to "Border width:", so a
    // change in any line between them makes two rounds differ.
    const std::size_t from = info.output.find("Absolute upper-left X:");
    return info.output.substr(from, info.output.find("Border width:") - from);
}

testing::ToolResult LaunchedProgram::window_property(const std::string& name,
                                                     const std::string& format) const {
    // xprop shows no more than 250,000 bytes of a property unless told: the icon of 256
    // pixels alone is 262,144.
    std::vector<std::string> argv = {"xprop", "-len", "16777216", "-id", window_};
    // With a format the command ends "-notype FORMAT NAME", with the format placed before the
    // property name.
    if (!format.empty())
        argv.insert(argv.end(), {"-notype", format, name});
    else
        argv.push_back(name);
    return desktop_.x_tool(argv, kToolDeadline);
}

::testing::AssertionResult LaunchedProgram::xdotool(
    const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (desktop_.x_tool(argv, kToolDeadline).succeeded())
        return ::testing::AssertionSuccess();
    // The failure message spells out the whole command, with a blank after each word before
    // "failed".
    std::string command;
    for (const std::string& a : argv)
        command += a + " ";
    return ::testing::AssertionFailure() << command << "failed";
}

::testing::AssertionResult LaunchedProgram::click(int x, int y) {
    // The coordinates are relative to window_. The pointer is then moved to 0,0 in the same
    // xdotool call.
    return xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click",
                    "1", "mousemove", "0", "0"});
}

::testing::AssertionResult LaunchedProgram::type(const std::string& ascii_text) {
    // Without --window, xdotool types into whichever window has the keyboard focus.
    return xdotool({"type", "--delay", kTypingDelayMs, ascii_text});
}

::testing::AssertionResult LaunchedProgram::close_through_window_manager() {
    // --sync waits until the window is active, so alt+F4 goes to it. A failed activation is
    // returned as is, and the key is not sent.
    const auto activated = xdotool({"windowactivate", "--sync", window_});
    if (!activated)
        return activated;
    return xdotool({"key", "alt+F4"});
}

}  // namespace zerlith::install
