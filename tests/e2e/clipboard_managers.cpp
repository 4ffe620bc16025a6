/*
 * Observes and drives the X selections that clipboard managers use on a test display.
 * selection_has_owner opens a new XCB connection on each call. ClipboardManager starts a manager
 * program and polls until it owns CLIPBOARD_MANAGER or fails. SilentClipboardManager takes that
 * selection itself and keeps its connection open, so its ownership lasts exactly as long as the
 * object.
 */
#include "e2e/clipboard_managers.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zerlith::e2e {

using testing::ToolResult;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStartDeadline = std::chrono::seconds(30);
constexpr auto kPollStep = std::chrono::milliseconds(50);

// XCB replies are allocated with malloc, so each one is released with free when its pointer goes.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom_named(xcb_connection_t* connection, const std::string& name) {
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t owner_of(xcb_connection_t* connection, const std::string& selection) {
    const ReplyPointer<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom_named(connection, selection)),
            nullptr),
        &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

bool selection_has_owner(const DesktopSession& desktop, const std::string& selection) {
    // xcb_connect returns a connection object even when it fails, so the error is checked and the
    // connection is disconnected either way.
    xcb_connection_t* connection = xcb_connect(desktop.display().c_str(), nullptr);
    const bool owned =
        xcb_connection_has_error(connection) == 0 && owner_of(connection, selection) != 0;
    xcb_disconnect(connection);
    return owned;
}

std::optional<std::string> clipboard_text(const DesktopSession& desktop) {
    // Only UTF8_STRING is asked for, so an owner that offers other targets alone gives a failed
    // read, and therefore nullopt.
    const ToolResult read =
        desktop.x_tool({"xclip", "-out", "-selection", "clipboard", "-target", "UTF8_STRING"});
    if (!read.succeeded())
        return std::nullopt;
    return read.output;
}

ClipboardManager::ClipboardManager(const DesktopSession& desktop)
    : process_(testing::ChildProcess::Options{
          .program = "csd-clipboard",
          .arguments = {},
          .environment =
              [&] {
                  std::vector<std::string> environment = desktop.tool_environment();
                  environment.push_back("NO_AT_BRIDGE=1");  // no accessibility bus to look for
                  return environment;
              }(),
          .environment_alone = true,
          .working_directory = {},
          .output_file = testing::null_device(),
          .error_file = {},
          .pass_fd = -1,
      }) {
    // Polls every 50 ms for up to 30 s. The manager's own end is checked before the deadline, so a
    // missing program reports that rather than a timeout.
    const auto deadline = Clock::now() + kStartDeadline;
    while (!selection_has_owner(desktop, "CLIPBOARD_MANAGER")) {
        if (!process_.running()) {
            failure_ = "csd-clipboard ended at start (is cinnamon-settings-daemon installed?)";
            return;
        }
        if (Clock::now() >= deadline) {
            failure_ = "csd-clipboard did not take CLIPBOARD_MANAGER in time";
            return;
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

SilentClipboardManager::SilentClipboardManager(const DesktopSession& desktop)
    : connection_(xcb_connect(desktop.display().c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0)
        return;
    // The window sits on the first screen's root; it is 1×1, input-only and never mapped, and it
    // serves only as the selection owner.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // XCB_CURRENT_TIME lets the server stamp the claim; reading the owner back sends the request
    // and confirms that the claim took.
    xcb_set_selection_owner(connection_, window, atom_named(connection_, "CLIPBOARD_MANAGER"),
                            XCB_CURRENT_TIME);
    // Its events are never read: whatever it is asked stays unanswered.
    ready_ = owner_of(connection_, "CLIPBOARD_MANAGER") == window;
}

// Closing the connection destroys the window, and the selection is left without an owner.
SilentClipboardManager::~SilentClipboardManager() {
    xcb_disconnect(connection_);
}

}  // namespace zerlith::e2e
