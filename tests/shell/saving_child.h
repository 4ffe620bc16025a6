#pragma once
// save_stream_child (save_stream_child.cpp) as the crash-safety tests of both builds start
// it, kill it and read what it reported; the data folder it saves in.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "save_stream_reports.h"
#include "support/child_process.h"
#include "support/files.h"

namespace zerlith::testing {

// The child started with `arguments` (its mode first). A child still running when the test
// is done with it (a failed assertion) is killed and waited for, so none outlives the test.
inline std::unique_ptr<ChildProcess> start_saving_child(std::vector<std::string> arguments) {
    auto child = std::make_unique<ChildProcess>(
        command(helper_program("save_stream_child"), std::move(arguments)));
    if (!child->started())
        ADD_FAILURE() << "cannot start save_stream_child";
    return child;
}

// Kills the child and gives what it reported, with `read_before` (the lines the test has
// read from it already) first; nullopt, and a failure, when it had ended by itself or one
// of its saves failed.
inline std::optional<Reports> kill_and_collect(ChildProcess& child,
                                               const std::string& read_before = {}) {
    child.kill();
    const std::string output = read_before + child.read_to_end();
    const ExitStatus status = child.wait_for_end();
    if (!status.killed()) {
        ADD_FAILURE() << "the child ended by itself: " << status.describe();
        return std::nullopt;
    }
    const Reports reports = parse_reports(output);
    if (reports.failed) {
        ADD_FAILURE() << "a save of the child failed";
        return std::nullopt;
    }
    return reports;
}

// The names in the data folder other than the data file itself.
inline std::vector<std::string> others_in(const std::string& data_folder) {
    std::vector<std::string> others;
    for (const std::string& name : names_in(data_folder)) {
        if (name != "pr.txt")
            others.push_back(name);
    }
    return others;
}

// A save that fails leaves the file and the folder exactly as they were: the cases of both
// builds and each build's own share this folder and texts.
struct FailedSave : ::testing::Test {
    ScratchFolder folder;
    std::string data = folder / "data";
    std::string target = path_in(data, "pr.txt");
    std::string old_text = stream_text(1, 0);
    std::string new_text = stream_text(1, 1);

    void SetUp() override { ASSERT_TRUE(create_folder(data)); }
};

}  // namespace zerlith::testing
