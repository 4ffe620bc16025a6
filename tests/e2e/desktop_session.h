#pragma once
// A desktop of its own for a test: an Xvfb server on a display number it picks itself, and
// openbox as the window manager, so windows get frames and closing goes through the manager
// as a user's does. Both are killed and reaped when the session goes, with every process the
// test process still has as a child, its programs' orphans among them.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace zerlith::e2e {

class DesktopSession {
  public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Whether the server and the window manager are up; what went wrong when not.
    bool ready() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // ":<number>"
    const std::string& display() const { return display_; }
    // DISPLAY, PATH and a HOME of the session's own: what the X tools are run with.
    std::vector<std::string> tool_environment() const;
    // Runs xdotool, xprop, xwininfo and the like against the session's display.
    testing::ToolResult x_tool(const std::vector<std::string>& argv,
                               std::chrono::milliseconds at_most = std::chrono::seconds(30)) const;

    // What the server and the window manager wrote, for failure messages.
    std::string logs() const;

  private:
    void start_server();
    void start_window_manager();

    testing::TempFolder folder_;
    std::string display_;
    std::string failure_;
    std::unique_ptr<testing::ChildProcess> server_;
    std::unique_ptr<testing::ChildProcess> window_manager_;
};

}  // namespace zerlith::e2e
