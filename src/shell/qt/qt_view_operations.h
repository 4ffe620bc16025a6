#pragma once
// The view operations over the Qt window. Each operation is carried out on the
// user-interface thread; a worker waits for it, handlers included.
//
// After the hand-over to the user-interface thread is closed at shutdown, a worker that
// reaches a view operation stays in it until the process ends: it is never answered, so it
// never goes on to touch state that shutdown releases.

#include "lookups/text.h"
#include "shell/qt/control_registry.h"
#include "shell/view/view_operations.h"

namespace zerlith {

class BalloonTooltip;
class GbkEditBox;
class UiThread;

class QtViewOperations final : public ViewOperations {
  public:
    // Everything given must outlive the operations; used on the user-interface thread only.
    QtViewOperations(UiThread& ui, const ControlRegistry& controls, BalloonTooltip& tips);

    Text read_control_text(Control control) override;
    void set_control_text(Control control, Text text) override;
    void append_to_edit_box(Control box, const Text& text) override;
    int show_message_box(const Text& text, int style, const Text& title) override;
    bool set_clipboard_text(const Text& text) override;
    bool add_tooltip(Control control, const Text& tip, int icon) override;
    void open_web_page(const Text& url) override;

  private:
    template <typename Operation>
    auto on_ui_thread(Operation&& operation);

    // The control's multi-line edit box, or nullptr when it is none.
    GbkEditBox* multi_line_box(Control control) const;

    UiThread& ui_;
    const ControlRegistry& controls_;
    BalloonTooltip& tips_;
};

}  // namespace zerlith
