// What a started program does alike on both builds: its output read line by line or to the
// end, and short-lived tools run to their end.
#include "support/child_process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zerlith::testing {

using Clock = std::chrono::steady_clock;

// Lines already in `buffered_` are returned first, and more output is read only when no '\n' is
// buffered. One chunk can hold several lines, and later calls take them without reading. On a
// timeout or at the end of output, a final piece with no '\n' stays buffered for read_to_end. A
// trailing '\r' is dropped, so "ok\r\n" gives "ok".
std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    for (;;) {
        if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        // Every read shares the one deadline, so several short chunks cannot stretch the wait past
        // `within`.
        if (read_some(deadline) != Read::some)
            return std::nullopt;
    }
}

std::string ChildProcess::read_to_end() {
    // With no deadline each read waits as long as it must, so this returns only when the output
    // has ended.
    while (read_some(std::nullopt) == Read::some) {
    }
    std::string bytes = std::move(buffered_);
    // A moved-from string is only valid, not surely empty; clearing it keeps later reads from
    // finding old output.
    buffered_.clear();
    return bytes;
}

std::optional<std::string> ChildProcess::read_to_end(std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    for (;;) {
        const Read read = read_some(deadline);
        if (read == Read::nothing_in_time)
            return std::nullopt;
        if (read == Read::ended)
            return read_to_end();
    }
}

// The file is read again in full on each call; with pipes there is no file and the result is
// empty.
std::string ChildProcess::output() const {
    if (options_.output_file.empty())
        return {};
    std::ifstream in(options_.output_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ChildProcess::end() {
    if (started() && !status_) {
        kill();
        wait_for_end();
    }
}

// Waits of an hour are repeated until a status comes, so this returns only once the child has been
// reaped.
ExitStatus ChildProcess::wait_for_end() {
    for (;;) {
        if (const std::optional<ExitStatus> status = wait_for_exit(std::chrono::hours(1)))
            return *status;
    }
}

bool ChildProcess::running() {
    // A zero wait polls once, and it may collect the exit status as it does, which is why this is
    // not const.
    return started() && !wait_for_exit(std::chrono::milliseconds(0));
}

ChildProcess::Options command(std::string program, std::vector<std::string> arguments,
                              std::string working_directory) {
    ChildProcess::Options options;
    options.program = std::move(program);
    options.arguments = std::move(arguments);
    options.working_directory = std::move(working_directory);
    return options;
}

ToolResult run_to_end(ChildProcess::Options options, std::chrono::milliseconds at_most) {
    // Output always goes through the pipe here, because read_to_end only reads the pipe.
    options.output_file.clear();
    if (options.error_file.empty())
        options.error_file = null_device();
    ChildProcess tool(std::move(options));
    ToolResult result;
    if (!tool.started())
        return result;
    // With its input ended, a tool that reads standard input sees its end instead of waiting for
    // the test.
    tool.close_input();
    const std::optional<std::string> output = tool.read_to_end(at_most);
    if (!output) {
        // The killed tool is still reaped; the result keeps no status and no output, the same as
        // when it never started.
        tool.kill();
        tool.wait_for_end();
        return result;
    }
    result.output = *output;
    result.status = tool.wait_for_end();
    return result;
}

ToolResult run_tool(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment,
                    std::chrono::milliseconds at_most) {
    if (argv.empty())
        return {};
    ChildProcess::Options options =
        command(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()));
    options.environment = environment;
    // Only the given entries reach the tool; the test's own environment is left out.
    options.environment_alone = true;
    return run_to_end(std::move(options), at_most);
}

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace zerlith::testing
