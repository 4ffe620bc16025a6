#pragma once
// A program started by a test, talked to through its standard input and output, with its
// standard error kept in a file (or the test's own). Killed and reaped when the test is done
// with it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zerlith::testing {

class ChildProcess {
  public:
    struct Options {
        std::string program;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;  // set on top of the test's own
        std::string working_directory;
        std::string error_file;  // standard error goes here; empty: the test's own
    };

    explicit ChildProcess(const Options& options) {
        int to_child[2];
        int from_child[2];
        if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        if (!options.error_file.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.error_file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (!options.working_directory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());

        std::vector<std::string> arguments = {options.program};
        arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
        std::map<std::string, std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string pair = *entry;
            const std::size_t equals = pair.find('=');
            if (equals != std::string::npos)
                environment[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        for (const auto& [name, value] : options.environment)
            environment[name] = value;
        std::vector<std::string> pairs;
        for (const auto& [name, value] : environment)
            pairs.push_back(name + "=" + value);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& pair : pairs)
            envp.push_back(pair.data());
        envp.push_back(nullptr);

        const int spawned = ::posix_spawn(&pid_, options.program.c_str(), &actions, nullptr,
                                          argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        input_ = to_child[1];
        output_ = from_child[0];
        if (spawned != 0)
            pid_ = -1;
    }

    ~ChildProcess() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (input_ >= 0)
            ::close(input_);
        if (output_ >= 0)
            ::close(output_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    bool write_line(const std::string& line) {
        const std::string bytes = line + "\n";
        return ::write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // The next line of its standard output, or nullopt if none comes in time.
    std::optional<std::string> read_line(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[4096];
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Everything it writes to its standard output until it ends (or closes it).
    std::string read_to_end() {
        std::string bytes = std::move(buffered_);
        buffered_.clear();
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return bytes;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }

    bool kill() { return running() && ::kill(pid_, SIGKILL) == 0; }

    // Stops it and waits until it is stopped: true; false when it has ended instead (it is
    // reaped then) or cannot be stopped.
    bool stop() {
        if (!running() || ::kill(pid_, SIGSTOP) != 0)
            return false;
        int status = 0;
        pid_t waited = -1;
        while ((waited = ::waitpid(pid_, &status, WUNTRACED)) < 0 && errno == EINTR) {
        }
        if (waited != pid_)
            return false;
        if (WIFSTOPPED(status))
            return true;
        pid_ = -1;
        return false;
    }

    bool resume() { return running() && ::kill(pid_, SIGCONT) == 0; }

    // Its wait status once it has ended, waited for as long as that takes.
    int wait_for_end() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    // Its wait status once it has ended, or nullopt if it is still running at the deadline.
    std::optional<int> wait_for_exit(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

  private:
    bool running() const { return pid_ > 0; }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

}  // namespace zerlith::testing
