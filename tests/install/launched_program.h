#pragma once
// An installed program started as a desktop starts it, through a launcher and from a folder
// that is not its own, on a test desktop; a stand-in xdg-open first on its PATH records the
// pages it opens instead of opening them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/desktop_session.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace zerlith::install {

class LaunchedProgram {
  public:
    LaunchedProgram(const e2e::DesktopSession& desktop, const std::string& launcher,
                    const std::string& working_folder, const std::string& home);

    // Waits until the main window is shown, framed and at rest.
    ::testing::AssertionResult wait_for_window(
        std::chrono::milliseconds at_most = std::chrono::seconds(60));
    const std::string& window() const { return window_; }
    // What xprop prints of one property of the window, with -notype and `format` when given.
    testing::ToolResult window_property(const std::string& name,
                                        const std::string& format = "") const;

    ::testing::AssertionResult click(int x, int y);
    ::testing::AssertionResult type(const std::string& ascii_text);
    ::testing::AssertionResult close_through_window_manager();
    std::optional<testing::ExitStatus> wait_for_exit(std::chrono::milliseconds at_most) {
        return process_.wait_for_exit(at_most);
    }
    std::string output() const { return process_.output(); }

  private:
    // The window's place on the screen once the window manager has framed it; "" before.
    std::string framed_place() const;
    ::testing::AssertionResult xdotool(const std::vector<std::string>& arguments) const;

    const e2e::DesktopSession& desktop_;
    testing::TempFolder scratch_;  // the stand-in opener, the runtime folder and the log
    testing::ChildProcess process_;
    std::string window_;
};

}  // namespace zerlith::install
