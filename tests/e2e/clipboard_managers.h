#pragma once
// Clipboard managers on a test desktop, and the clipboard as another program reads it.
//
// A clipboard manager owns the CLIPBOARD_MANAGER selection; a program that owns the
// clipboard asks it, before it ends, to convert SAVE_TARGETS, and the manager then copies
// the contents and owns the clipboard from then on. Cinnamon's csd-clipboard does exactly
// that and nothing else: it takes no copy of its own while the owner lives, so whatever
// it holds after a program has ended, the program handed over.

#include <memory>
#include <optional>
#include <string>

#include "e2e/desktop_session.h"
#include "support/child_process.h"

struct xcb_connection_t;

namespace zerlith::e2e {

// Whether some client owns the selection of that name on the session's display.
bool selection_has_owner(const DesktopSession& desktop, const std::string& selection);

// The clipboard's text as UTF-8, read as any program would (xclip); nullopt when nobody
// owns the clipboard or its owner gives no text.
std::optional<std::string> clipboard_text(const DesktopSession& desktop);

// csd-clipboard on the session's display, ended with the object.
class ClipboardManager {
  public:
    explicit ClipboardManager(const DesktopSession& desktop);

    // Whether it has taken the CLIPBOARD_MANAGER selection; what went wrong when not.
    bool ready() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

  private:
    testing::ChildProcess process_;
    std::string failure_;
};

// A client that owns CLIPBOARD_MANAGER and never answers what it is asked: a manager that
// has hung.
class SilentClipboardManager {
  public:
    explicit SilentClipboardManager(const DesktopSession& desktop);
    ~SilentClipboardManager();
    SilentClipboardManager(const SilentClipboardManager&) = delete;
    SilentClipboardManager& operator=(const SilentClipboardManager&) = delete;

    bool ready() const { return ready_; }

  private:
    xcb_connection_t* connection_ = nullptr;
    bool ready_ = false;
};

}  // namespace zerlith::e2e
