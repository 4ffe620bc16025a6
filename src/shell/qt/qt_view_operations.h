#pragma once
// The view operations over the Qt window: what Qt does to each control, on the
// user-interface thread. The hand-over, the order of the checks around it and the parking of
// workers after shutdown are shell/view/handed_over_view_operations.h.

#include "lookups/text.h"
#include "shell/qt/control_registry.h"
#include "shell/view/handed_over_view_operations.h"

namespace zerlith {

class BalloonTooltip;
class GbkEditBox;
class UiThread;

class QtViewOperations final : public HandedOverViewOperations {
  public:
    // Everything given must outlive the operations; used on the user-interface thread only.
    QtViewOperations(UiThread& ui, const ControlRegistry& controls, BalloonTooltip& tips);

  private:
    Text read_text_here(Control control) override;
    void set_text_here(Control control, Text text) override;
    void append_here(Control box, const Text& text) override;
    bool set_clipboard_text_here(const Text& text) override;
    bool add_tooltip_here(Control control, const Text& tip, int icon) override;

    // The control's multi-line edit box, or nullptr when it is none.
    GbkEditBox* multi_line_box(Control control) const;

    const ControlRegistry& controls_;
    BalloonTooltip& tips_;
};

}  // namespace zerlith
