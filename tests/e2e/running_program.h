#pragma once
// The installed program running on a test desktop, driven as a user would: pointer clicks
// at places in its window, typed text, keys, and closing through the window manager.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/desktop_session.h"
#include "e2e/installed_program.h"
#include "support/child_process.h"

namespace zerlith::e2e {

struct ClientPoint {
    int x;
    int y;
};

// Where the window manager has put the window: the client area on the screen and the frame
// around it.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool reparented = false;  // the client window sits inside a frame window of the manager
    int frame_left = 0;
    int frame_right = 0;
    int frame_top = 0;
    int frame_bottom = 0;
    int outer_width() const { return width + frame_left + frame_right; }
    int outer_height() const { return height + frame_top + frame_bottom; }
    bool operator==(const WindowPlace&) const = default;
};

class RunningProgram {
  public:
    // Starts the program with the desktop's display, the xcb platform, the proxy of the
    // environment set to `proxy_url` and no other proxy, and the stand-in opener first on
    // its PATH, from `working_folder`, with `arguments` on its command line.
    RunningProgram(const DesktopSession& desktop, const InstalledProgram& installed,
                   const std::string& proxy_url, const std::string& working_folder,
                   const std::vector<std::string>& arguments = {});

    // Waits until the main window is shown, framed and no longer moving.
    ::testing::AssertionResult wait_for_window(
        std::chrono::milliseconds at_most = std::chrono::seconds(60));
    // The X id of the program's own (client) window, found by its process and title.
    const std::string& window() const { return window_; }
    std::optional<WindowPlace> place() const;

    // A left click at a point of the client area; the pointer leaves the window afterwards,
    // so no balloon tip lies over the next control clicked.
    ::testing::AssertionResult click(ClientPoint point);
    // Two left clicks in quick succession, the same way.
    ::testing::AssertionResult double_click(ClientPoint point);
    // Keys as xdotool names them ("ctrl+a", "Return"), to the window with the focus.
    ::testing::AssertionResult press_keys(const std::string& keys);
    // ASCII only: for a character outside the keyboard map xdotool remaps a key, and the
    // window manager then drops and grabs its keys anew (see desktop_session.cpp).
    ::testing::AssertionResult type(const std::string& text);
    // The X id of a shown window of the program whose title matches `title_pattern` (a
    // regular expression, as xdotool takes it), or "" when there is none.
    std::string find_window_titled(const std::string& title_pattern) const;
    // Brings the window to the front and presses the keys there.
    ::testing::AssertionResult press_keys_in(const std::string& window, const std::string& keys);
    // Alt+F4, which the window manager turns into a close request for the active window.
    ::testing::AssertionResult close_through_window_manager();

    std::optional<testing::ExitStatus> wait_for_exit(std::chrono::milliseconds at_most);
    bool running() { return process_.running(); }
    pid_t pid() const { return process_.pid(); }
    // Its stdout and stderr, for failure messages.
    std::string output() const { return process_.output(); }
    // For a program that should have ended: whether its window is still there, the state of
    // each of its threads and, when gdb is at hand, their stacks.
    std::string diagnosis() const;

  private:
    ::testing::AssertionResult xdotool(const std::vector<std::string>& arguments);

    const DesktopSession& desktop_;
    testing::ChildProcess process_;
    std::string window_;
};

}  // namespace zerlith::e2e
