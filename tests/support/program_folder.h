#pragma once
// A copy of a program file in a folder of its own with an empty data/ beside it, as the
// program is installed, and a stand-in for the desktop's opener (xdg-open) that records what
// it was asked to open; and the options that start the copy from the folder above, with the
// stand-in first on PATH.

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace zerlith::testing {

struct ProgramFolder {
    explicit ProgramFolder(const std::string& program_file) {
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(tools);
        std::filesystem::copy_file(program_file, app + "/zerlith");
        write_file(tools + "/xdg-open",
                   "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + browser_log + "'\n");
        std::filesystem::permissions(tools + "/xdg-open", std::filesystem::perms::owner_all);
    }

    // `environment` ("NAME=value" entries) comes on top of the test's own and the PATH with the
    // stand-in.
    ChildProcess::Options program(std::vector<std::string> environment) const {
        const char* path = std::getenv("PATH");
        environment.push_back("PATH=" + tools + ":" + (path ? path : "/usr/bin:/bin"));
        return {.program = app + "/zerlith",
                .arguments = {},
                .environment = std::move(environment),
                .environment_alone = false,
                .working_directory = folder.path().string(),
                .output_file = {},
                .error_file = errors,
                .pass_fd = -1};
    }

    TempFolder folder;
    std::string app = folder / "app";
    std::string data = app + "/data";
    std::string tools = folder / "tools";
    std::string browser_log = folder / "browser.log";
    std::string errors = folder / "stderr.txt";
};

}  // namespace zerlith::testing
