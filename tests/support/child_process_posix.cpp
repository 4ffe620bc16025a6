// A started program on POSIX: posix_spawnp into a process group of its own, every signal at
// its default and none blocked, no descriptor of the test but the ones named; killed with
// its group.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

#include "support/child_process.h"

// The test's own environment, read by environment_of unless the options ask for theirs alone.
extern char** environ;

namespace zerlith::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A normal exit gives its code and a signal gives the signal's number. Any other status, such as a
// stop, gives {false, 0}.
ExitStatus status_of(int wait_status) {
    if (WIFEXITED(wait_status))
        return {true, WEXITSTATUS(wait_status)};
    return {false, WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0};
}

// posix_spawnp needs a null-terminated array of `char*`. The pointers point into `strings`, which
// must stay unchanged until the spawn is over.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Entries are keyed by name, so the options override the test's environment: with PATH=/bin
// inherited and "PATH=/x" given, the child gets PATH=/x. Entries with no '=' are dropped, and the
// result comes out sorted by name.
std::vector<std::string> environment_of(const ChildProcess::Options& options) {
    std::map<std::string, std::string> by_name;
    const auto add = [&](const std::string& entry) {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            by_name[entry.substr(0, equals)] = entry.substr(equals + 1);
    };
    if (!options.environment_alone) {
        for (char** entry = environ; *entry != nullptr; ++entry)
            add(*entry);
    }
    for (const std::string& entry : options.environment)
        add(entry);
    std::vector<std::string> entries;
    for (const auto& [name, value] : by_name)
        entries.push_back(name + "=" + value);
    return entries;
}

// Setting -1 makes a second call do nothing, so close_input and the destructor can both close the
// same end.
void close_if_open(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

// `pid` stays -1 when the start failed, and started() tests it. `input` is the test's write end of
// the child's standard input and `output` its read end of the child's standard output; either is
// -1 when not in use.
struct ChildProcess::Platform {
    pid_t pid = -1;
    int input = -1;
    int output = -1;

    ~Platform() {
        close_if_open(input);
        close_if_open(output);
    }
};

bool ExitStatus::killed() const {
    return !exited && code == SIGKILL;
}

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

const char* null_device() {
    return "/dev/null";
}

ChildProcess::ChildProcess(Options options)
    : options_(std::move(options)), platform_(std::make_unique<Platform>()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int to_child[2] = {-1, -1};
    int from_child[2] = {-1, -1};
    int output_file = -1;
    if (options_.output_file.empty()) {
        // O_CLOEXEC keeps the test's own ends out of the child; dup2 in the file actions gives the
        // child descriptors without that flag.
        if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        if (!options_.error_file.empty()) {
            // Standard error is truncated here, while `output_file` below is appended to.
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options_.error_file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
    } else {
        output_file =
            ::open(options_.output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (output_file < 0)
            return;
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, null_device(), O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output_file, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output_file, STDERR_FILENO);
    }
    if (options_.pass_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options_.pass_fd, 3);
    // The actions run in order, so `pass_fd` is already at 3 when every descriptor from 4 up is
    // closed; without it, everything from 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&actions, options_.pass_fd >= 0 ? 4 : 3);
    if (!options_.working_directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options_.working_directory.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // The child starts with no signal blocked and every signal at its default, whatever the test
    // has set for itself.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Group 0 gives the child a new group whose id is its own pid, so kill() can reach whatever it
    // starts too.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes,
        static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));

    std::vector<std::string> argv = {options_.program};
    argv.insert(argv.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<std::string> environment = environment_of(options_);
    const std::vector<char*> args = pointers_to(argv);
    const std::vector<char*> env = pointers_to(environment);
    pid_t pid = -1;
    // The program is looked up in the test's PATH, not in the environment handed to the child.
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child's pipe ends are closed here, so the read end sees end of file once the child and
    // its children have closed standard output.
    close_if_open(to_child[0]);
    close_if_open(from_child[1]);
    close_if_open(output_file);
    platform_->input = to_child[1];
    platform_->output = from_child[0];
    // On a failed spawn the test's pipe ends are still kept, for the destructor to close.
    platform_->pid = error == 0 ? pid : -1;
}

ChildProcess::~ChildProcess() {
    end();
}

bool ChildProcess::started() const {
    return platform_->pid > 0;
}

int ChildProcess::pid() const {
    return platform_->pid;
}

bool ChildProcess::write_line(const std::string& line) {
    const std::string bytes = line + "\n";
    // A single write must take the whole line, or the call fails; once the input has been closed
    // it fails at once.
    return platform_->input >= 0 && ::write(platform_->input, bytes.data(), bytes.size()) ==
                                        static_cast<ssize_t>(bytes.size());
}

void ChildProcess::close_input() {
    close_if_open(platform_->input);
}

// The timeout is worked out again on each pass, so an interruption restarts with only the time
// left. A deadline 250 ms away gives poll 250, a deadline already passed gives 0, and no deadline
// gives -1, which waits without end. A read of 0 bytes (all writers gone) or a read error counts
// as ended.
ChildProcess::Read ChildProcess::read_some(std::optional<Clock::time_point> deadline) {
    if (platform_->output < 0)
        return Read::ended;
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            timeout = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        pollfd ready{platform_->output, POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeout);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return Read::nothing_in_time;
        char chunk[4096];
        const ssize_t got = ::read(platform_->output, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return Read::ended;
        buffered_.append(chunk, static_cast<std::size_t>(got));
        return Read::some;
    }
}

// The group is killed first, then the process itself; only the second result is returned.
bool ChildProcess::kill() {
    if (!started() || status_)
        return false;
    // While the process is not waited for its id cannot be taken again, so the group is
    // still the one it made.
    ::kill(-platform_->pid, SIGKILL);
    return ::kill(platform_->pid, SIGKILL) == 0;
}

bool ChildProcess::stop() {
    if (!started() || status_ || ::kill(platform_->pid, SIGSTOP) != 0)
        return false;
    int wait_status = 0;
    pid_t waited = -1;
    // WUNTRACED makes waitpid report the stop as well as an exit; the loop retries only when a
    // signal interrupts it.
    while ((waited = ::waitpid(platform_->pid, &wait_status, WUNTRACED)) < 0 && errno == EINTR) {
    }
    if (waited != platform_->pid)
        return false;
    if (WIFSTOPPED(wait_status))
        return true;
    // It ended before it could stop, so its status is kept; it can be reaped only once.
    status_ = status_of(wait_status);
    return false;
}

bool ChildProcess::resume() {
    return started() && !status_ && ::kill(platform_->pid, SIGCONT) == 0;
}

// Polls without blocking every 5 ms until the deadline; a zero wait polls just once. Once it has
// been reaped, its status is kept and returned with no further waitpid.
std::optional<ExitStatus> ChildProcess::wait_for_exit(std::chrono::milliseconds at_most) {
    const auto deadline = Clock::now() + at_most;
    while (!status_ && started()) {
        int wait_status = 0;
        const pid_t reaped = ::waitpid(platform_->pid, &wait_status, WNOHANG);
        if (reaped == platform_->pid) {
            status_ = status_of(wait_status);
            break;
        }
        if (reaped < 0 && errno != EINTR) {
            // Waited for elsewhere (a test that ends every child it has): its status is gone.
            status_ = ExitStatus{false, 0};
            break;
        }
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

}  // namespace zerlith::testing
