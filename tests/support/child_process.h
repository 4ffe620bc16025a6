#pragma once
// A program started by a test, one way on both builds: talked to through its standard input
// and output, or with all its output kept in a file. The object kills and waits for it (on
// POSIX its whole process group, on Windows the job it runs in) when it goes, also when a
// test has failed on the way. The POSIX start is child_process_posix.cpp, the Windows one
// child_process_windows.cpp.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zerlith::testing {

struct ExitStatus {
    bool exited = false;  // false: ended by a signal (POSIX)
    int code = 0;         // the exit code, or the signal's number
    // Whether it ended by ChildProcess::kill(): SIGKILL on POSIX, TerminateProcess with
    // ChildProcess's own code on Windows.
    bool killed() const;
    bool succeeded() const { return exited && code == 0; }
    std::string describe() const;
};

class ChildProcess {
  public:
    struct Options {
        std::string program;  // a path, or a name looked up in the test's own PATH
        std::vector<std::string> arguments;
        // "NAME=value" entries, set on top of the test's own environment; with
        // `environment_alone`, all the environment it gets.
        std::vector<std::string> environment;
        bool environment_alone = false;
        std::string working_directory;  // empty: the test's own
        // Its standard output and error, appended, with nothing on its standard input; empty:
        // its standard input and output are pipes to the test (write_line, read_line).
        std::string output_file;
        std::string error_file;  // with the pipes: its standard error; empty: the test's own
        int pass_fd = -1;        // POSIX: a descriptor of the test given to it as its fd 3
    };

    explicit ChildProcess(Options options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    int pid() const;
    const Options& options() const { return options_; }

    bool write_line(const std::string& line);
    // Ends its standard input.
    void close_input();
    // The next line of its standard output without its line end, or nullopt if none comes
    // in time (or its output ends first).
    std::optional<std::string> read_line(std::chrono::milliseconds within);
    // Everything it writes to its standard output until it ends (or closes it); with a
    // deadline, nullopt when it has not by then.
    std::string read_to_end();
    std::optional<std::string> read_to_end(std::chrono::milliseconds within);
    // Its output so far when it goes to a file, for failure messages.
    std::string output() const;

    // Kills it; true when it was running.
    bool kill();
    // Stops it (on Windows its first thread: the children the tests stop have one) until
    // resume(): true; false when it has ended instead or cannot be stopped.
    bool stop();
    bool resume();

    // Its exit status once it has ended, or nullopt while it still runs at the deadline.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds at_most);
    ExitStatus wait_for_end();
    bool running();

  private:
    // Kills it and waits for it, when it is still running.
    void end();
    // How much of its output came, into `buffered_`, before the deadline (none: waits).
    enum class Read { some, nothing_in_time, ended };
    Read read_some(std::optional<std::chrono::steady_clock::time_point> deadline);

    struct Platform;
    Options options_;
    std::unique_ptr<Platform> platform_;
    std::optional<ExitStatus> status_;
    std::string buffered_;
};

// The options of `program` run with `arguments` from `working_directory` (empty: the test's
// own), with the test's environment and its standard input and output on pipes.
ChildProcess::Options command(std::string program, std::vector<std::string> arguments = {},
                              std::string working_directory = {});

struct ToolResult {
    std::optional<ExitStatus> status;  // nullopt: killed at the deadline
    std::string output;                // its standard output
    bool succeeded() const { return status && status->succeeded(); }
};

// Runs a short-lived program to its end, collecting its standard output (its standard error
// goes nowhere unless `options` names a file); it is killed at the deadline.
ToolResult run_to_end(ChildProcess::Options options, std::chrono::milliseconds at_most);

// The same for a tool looked up in PATH, with argv[0] its name and `environment` all it gets.
ToolResult run_tool(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, std::chrono::milliseconds at_most);

// The value of a variable of the test's own environment, or "" when unset.
std::string environment_value(const char* name);

// The file that takes whatever is written to it and gives nothing.
const char* null_device();

}  // namespace zerlith::testing
