#pragma once
// A program the tests start: its own process group, a chosen environment and folder, its
// output in a log file. The object kills and reaps it (and whatever else is left in its
// group) when it goes, also when a test has failed on the way.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zerlith::e2e {

struct ExitStatus {
    bool exited = false;  // false: ended by a signal
    int code = 0;         // the exit code, or the signal's number
    std::string describe() const;
};

struct StartOptions {
    std::vector<std::string> argv;  // argv[0] is looked up in the test's own PATH
    std::vector<std::string> environment;
    std::string folder;       // the working directory; empty: the test's own
    std::string output_file;  // stdout and stderr go there; empty: /dev/null
    int pass_fd = -1;         // when set, the child gets this descriptor as its fd 3
};

class ChildProcess {
  public:
    explicit ChildProcess(StartOptions options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    const StartOptions& options() const { return options_; }

    // The exit status once the process has ended, or nullopt when it still runs at the
    // deadline. The process is reaped on the way.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds at_most);
    // Whether the process still runs (it is reaped when it has ended).
    bool running();
    // Kills the process group and reaps the process; does nothing once it has been reaped.
    void kill_and_reap();
    // Its stdout and stderr so far, for failure messages.
    std::string output() const;

  private:
    StartOptions options_;
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
};

struct ToolResult {
    std::optional<ExitStatus> status;  // nullopt: killed at the deadline
    std::string output;                // its stdout
    bool succeeded() const { return status && status->exited && status->code == 0; }
};

// Runs a short-lived tool to its end, collecting its stdout; it is killed at the deadline.
ToolResult run_tool(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, std::chrono::milliseconds at_most);

// The value of a variable of the test's own environment, or "" when unset.
std::string environment_value(const char* name);

// Makes the test process the one that inherits the orphans of the programs it starts (the
// programs' own children, such as a web page opener run detached), so they can be reaped.
void adopt_orphans();
// Kills and reaps every child the test process still has, started or adopted.
void end_every_child();

}  // namespace zerlith::e2e
