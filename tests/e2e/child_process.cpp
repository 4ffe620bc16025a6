/*
 * Starts, watches and ends the programs an end-to-end test runs on Linux. spawn makes a single
 * posix_spawnp call with redirected descriptors, a new process group and reset signals.
 * ChildProcess uses it with a log file and keeps the exit status once the process is reaped, so
 * later waits return at once. run_tool uses it with a pipe and reads until end of file or a
 * deadline. adopt_orphans and end_every_child act on the whole test process.
 */
#include "e2e/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace zerlith::e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollStep = std::chrono::milliseconds(20);

// Example: a process killed with SIGKILL gives {false, 9}, and one that called exit(3) gives
// {true, 3}.
ExitStatus status_of(int wait_status) {
    if (WIFEXITED(wait_status))
        return {true, WEXITSTATUS(wait_status)};
    return {false, WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0};
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program in a process group of its own, with every signal at its default and
// none blocked, and no descriptor of the test process but the ones named.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            const std::string& folder, int stdout_fd, int stderr_fd, int pass_fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 0 reads /dev/null, so the child never waits on the test's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, stderr_fd, 2);
    if (pass_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
    // Closes every descriptor from 3 up, or from 4 up when 3 was passed, so only 0 to 2 and the
    // passed descriptor reach the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, pass_fd >= 0 ? 4 : 3);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A group id of 0 makes the child's group its own pid, which the later kill(-pid) relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes,
        static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));

    const std::vector<char*> args = pointers_to(argv);
    const std::vector<char*> env = pointers_to(environment);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

}  // namespace

std::string ExitStatus::describe() const {
    std::ostringstream text;
    if (exited)
        text << "exit status " << code;
    else if (code == 0)
        text << "ended, its status collected elsewhere";
    else
        text << "killed by signal " << code << " (" << strsignal(code) << ")";
    return text.str();
}

ChildProcess::ChildProcess(StartOptions options) : options_(std::move(options)) {
    // One descriptor serves as both stdout and stderr, opened for appending, so both streams
    // interleave in a single file; the parent's copy is closed once the child holds its own.
    const std::string output = options_.output_file.empty() ? "/dev/null" : options_.output_file;
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // If the log cannot be opened, pid_ stays -1: started() is false and every wait returns
    // nullopt.
    if (out < 0)
        return;
    pid_ = spawn(options_.argv, options_.environment, options_.folder, out, out, options_.pass_fd);
    ::close(out);
}

ChildProcess::~ChildProcess() {
    kill_and_reap();
}

std::optional<ExitStatus> ChildProcess::wait_for_exit(std::chrono::milliseconds at_most) {
    const auto deadline = Clock::now() + at_most;
    while (!status_ && pid_ > 0) {
        int wait_status = 0;
        // WNOHANG makes each round a check only; the loop sleeps 20 ms between rounds until the
        // deadline, so a zero wait checks once.
        const pid_t reaped = ::waitpid(pid_, &wait_status, WNOHANG);
        if (reaped == pid_) {
            status_ = status_of(wait_status);
            break;
        }
        if (reaped < 0 && errno != EINTR) {
            // Reaped elsewhere (end_every_child): its status is gone.
            status_ = ExitStatus{false, 0};
            break;
        }
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kPollStep);
    }
    return status_;
}

bool ChildProcess::running() {
    return pid_ > 0 && !wait_for_exit(std::chrono::milliseconds(0));
}

void ChildProcess::kill_and_reap() {
    if (pid_ <= 0 || status_)
        return;
    // While the process is not reaped its id cannot be taken again, so the group is still
    // the one it made.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // After both kills, the blocking wait is retried only when a signal interrupts it; any other
    // error leaves wait_status at 0, which reads as exit status 0.
    int wait_status = 0;
    while (::waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
    }
    status_ = status_of(wait_status);
}

std::string ChildProcess::output() const {
    if (options_.output_file.empty())
        return {};
    std::ifstream in(options_.output_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolResult run_tool(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment,
                    std::chrono::milliseconds at_most) {
    ToolResult result;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return result;
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(argv, environment, {}, pipe_fds[1], quiet, -1);
    ::close(pipe_fds[1]);
    ::close(quiet);
    // The parent's write end is already closed, so read reports end of file once the tool, and any
    // child holding its stdout, has closed it.
    if (pid <= 0) {
        ::close(pipe_fds[0]);
        return result;
    }
    const auto deadline = Clock::now() + at_most;
    bool timed_out = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd readable{pipe_fds[0], POLLIN, 0};
        // poll waits at most the time left. EINTR retries with a fresh remainder, 0 means the
        // deadline passed, and an error ends the loop without counting as a timeout.
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timed_out = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    // Only a tool that timed out is killed; its status stays nullopt even after it is reaped.
    if (timed_out) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (!timed_out)
        result.status = status_of(wait_status);
    return result;
}

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

void adopt_orphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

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
    // Children are killed and reaped one at a time; a ChildProcess whose child is reaped here
    // later finds ECHILD in its own wait.
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace zerlith::e2e
