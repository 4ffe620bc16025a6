#include "e2e/desktop_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zerlith::e2e {

using testing::ChildProcess;
using testing::environment_value;
using testing::run_tool;
using testing::ToolResult;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kStartDeadline = std::chrono::seconds(30);
constexpr auto kPollStep = milliseconds(50);
constexpr auto kGraceToEnd = std::chrono::seconds(5);

// Reads what the server writes to its -displayfd descriptor: the number, then a newline.
std::string read_display_number(int fd) {
    const auto deadline = Clock::now() + kStartDeadline;
    std::string number;
    while (Clock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0)
            break;  // the server ended before it was ready
        if (c == '\n')
            return number;
        number.push_back(c);
    }
    return {};
}

// Asks politely first, so the server removes its lock file and socket; kills after a while.
void end_gracefully(std::unique_ptr<ChildProcess>& child) {
    if (!child)
        return;
    if (child->running()) {
        ::kill(child->pid(), SIGTERM);
        child->wait_for_exit(kGraceToEnd);
    }
    child->kill();
    child->wait_for_end();
    child.reset();
}

// Makes the test process the one that inherits the orphans of the programs it starts (the
// programs' own children, such as a web page opener run detached), so they can be reaped.
void adopt_orphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Kills and reaps every child the test process still has, started or adopted.
void end_every_child() {
    const pid_t self = ::getpid();
    std::vector<pid_t> children;
    if (DIR* processes = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(processes)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end != '\0')
                continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            // pid (name) state ppid ...; the name may hold blanks and parentheses.
            const std::size_t name_end = line.rfind(')');
            if (name_end == std::string::npos)
                continue;
            std::istringstream rest(line.substr(name_end + 1));
            char state = 0;
            long parent = 0;
            rest >> state >> parent;
            if (parent == self)
                children.push_back(static_cast<pid_t>(pid));
        }
        ::closedir(processes);
    }
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace

DesktopSession::DesktopSession() {
    adopt_orphans();
    std::filesystem::create_directories(folder_.path() / "home");
    start_server();
    if (ready())
        start_window_manager();
}

DesktopSession::~DesktopSession() {
    end_gracefully(window_manager_);
    end_gracefully(server_);
    end_every_child();
}

std::vector<std::string> DesktopSession::tool_environment() const {
    return {"DISPLAY=" + display_, "PATH=" + environment_value("PATH"), "HOME=" + folder_ / "home"};
}

ToolResult DesktopSession::x_tool(const std::vector<std::string>& argv,
                                  std::chrono::milliseconds at_most) const {
    return run_tool(argv, tool_environment(), at_most);
}

std::string DesktopSession::logs() const {
    std::string text;
    if (server_)
        text += "Xvfb:\n" + server_->output();
    if (window_manager_)
        text += "openbox:\n" + window_manager_->output();
    return text;
}

void DesktopSession::start_server() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        failure_ = "no pipe for the display number";
        return;
    }
    server_ = std::make_unique<ChildProcess>(testing::ChildProcess::Options{
        .program = "Xvfb",
        .arguments = {"-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                      "-noreset"},
        .environment = {"PATH=" + environment_value("PATH")},
        .environment_alone = true,
        .working_directory = {},
        .output_file = folder_ / "xvfb.log",
        .error_file = {},
        .pass_fd = pipe_fds[1],
    });
    ::close(pipe_fds[1]);
    const std::string number = server_->started() ? read_display_number(pipe_fds[0]) : "";
    ::close(pipe_fds[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not report a display number; it wrote:\n" + server_->output();
        return;
    }
    display_ = ":" + number;
    // The server answers once it has reported its number; seen from a client, to be sure.
    const auto deadline = Clock::now() + kStartDeadline;
    while (!x_tool({"xprop", "-root", "-len", "0"}, std::chrono::seconds(10)).succeeded()) {
        if (Clock::now() >= deadline || !server_->running()) {
            failure_ = "no client could connect to Xvfb on " + display_ + "; it wrote:\n" +
                       server_->output();
            return;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // The first key sent through the XTEST device makes the server switch the core
    // keyboard's map over to that device, which every client is told about. A window
    // manager running by then drops and grabs its keys again, and a key arriving meanwhile
    // (the Alt+F4 that should close a window) goes to the window instead. One key now, before
    // the manager starts, leaves nothing to switch later.
    if (!x_tool({"xdotool", "key", "shift"}, std::chrono::seconds(10)).succeeded())
        failure_ = "xdotool could not send a key to " + display_;
}

void DesktopSession::start_window_manager() {
    window_manager_ = std::make_unique<ChildProcess>(testing::ChildProcess::Options{
        .program = "openbox",
        .arguments = {"--sm-disable"},
        .environment = {"DISPLAY=" + display_, "PATH=" + environment_value("PATH"),
                        "HOME=" + folder_ / "home", "XDG_CONFIG_HOME=" + folder_ / "home/.config",
                        "XDG_CACHE_HOME=" + folder_ / "home/.cache"},
        .environment_alone = true,
        .working_directory = folder_.path().string(),
        .output_file = folder_ / "openbox.log",
        .error_file = {},
        .pass_fd = -1,
    });
    // The manager is up once it has announced itself on the root window.
    const auto deadline = Clock::now() + kStartDeadline;
    while (Clock::now() < deadline) {
        if (!window_manager_->running()) {
            failure_ = "openbox ended at start on " + display_ + ":\n" + logs();
            return;
        }
        const ToolResult check =
            x_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, std::chrono::seconds(10));
        if (check.succeeded() && check.output.find("window id") != std::string::npos)
            return;
        std::this_thread::sleep_for(kPollStep);
    }
    failure_ = "openbox did not take over " + display_ + " in time:\n" + logs();
}

}  // namespace zerlith::e2e
