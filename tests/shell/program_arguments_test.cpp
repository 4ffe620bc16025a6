// The program reads no command line: the options with which Qt lets a command line change
// any Qt program (the style, a style sheet, the layout direction, the platform plugin) leave
// the real program's window as it is without them. The title and the place of the window,
// which only a window system shows, are the desktop test's (tests/e2e).
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/program_folder.h"

namespace zerlith {
namespace {

using namespace std::chrono_literals;

// What the driven program says of its window, started with `arguments`.
std::string window_started_with(const std::vector<std::string>& arguments) {
    const testing::ProgramFolder installed(ZERLITH_DRIVEN_PROGRAM);
    testing::ChildProcess::Options options = installed.program({"QT_QPA_PLATFORM=offscreen"});
    options.arguments = arguments;
    testing::ChildProcess zerlith(options);
    if (!zerlith.started() || zerlith.read_line(120s) != "shown")
        return "not shown: " + testing::read_file(installed.errors).value_or("");
    zerlith.write_line("window");
    const std::string description = zerlith.read_line(60s).value_or("no answer");
    zerlith.write_line("close");
    const std::optional<testing::ExitStatus> status = zerlith.wait_for_exit(60s);
    if (!status || !status->succeeded())
        return "did not end cleanly after: " + description;
    return description;
}

const std::string& window_without_arguments() {
    static const std::string description = window_started_with({});
    return description;
}

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const ArgumentsCase& arguments, std::ostream* out) {
    *out << arguments.name;
}

class ProgramArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArguments, LeaveTheWindowAsItIsWithout) {
    ASSERT_NE(window_without_arguments().find("title=网站权重"), std::string::npos)
        << window_without_arguments();
    ASSERT_NE(window_without_arguments().find(";platform=offscreen"), std::string::npos)
        << window_without_arguments();
    EXPECT_EQ(window_started_with(GetParam().arguments), window_without_arguments());
}

INSTANTIATE_TEST_SUITE_P(
    QtOptions, ProgramArguments,
    ::testing::Values(ArgumentsCase{"Style", {"-style", "windows"}},
                      ArgumentsCase{"StyleInOneArgument", {"-style=windows"}},
                      ArgumentsCase{"StyleWithTwoDashes", {"--style", "windows"}},
                      ArgumentsCase{"StyleSheet", {"-stylesheet", "hijacked.qss"}},
                      ArgumentsCase{"Reverse", {"-reverse"}},
                      ArgumentsCase{"Platform", {"-platform", "minimal"}},
                      ArgumentsCase{"AllAtOnce",
                                    {"-qwindowtitle", "Hijacked", "-qwindowgeometry", "300x200+7+9",
                                     "-style", "windows", "-stylesheet", "hijacked.qss", "-reverse",
                                     "-platform", "minimal"}}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace zerlith
