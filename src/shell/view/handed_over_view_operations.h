#pragma once
// The view operations as both toolkits carry them out: each operation handed over to the
// user-interface thread (a worker waits for it, handlers included), message boxes shown where
// the toolkit shows them, and a worker that comes after the hand-over is closed at shutdown
// parked: it stays in the operation until the process ends and is never answered, so it
// never goes on to touch state that shutdown releases. A toolkit's view operations derive
// from it and give only what they do to their controls.

#include "lookups/text.h"
#include "shell/view/ui_thread_hand_over.h"
#include "shell/view/view_operations.h"

namespace zerlith {

class HandedOverViewOperations : public ViewOperations {
  public:
    Text read_control_text(Control control) final;
    void set_control_text(Control control, Text text) final;
    void append_to_edit_box(Control box, const Text& text) final;
    int show_message_box(const Text& text, int style, const Text& title) final;
    bool set_clipboard_text(const Text& text) final;
    bool add_tooltip(Control control, const Text& tip, int icon) final;
    void open_web_page(const Text& url) final;

  protected:
    // `ui` must outlive the operations.
    explicit HandedOverViewOperations(UiThreadHandOver& ui) : ui_(ui) {}
    ~HandedOverViewOperations() override = default;

    UiThreadHandOver& ui() const { return ui_; }

    // The toolkit's part, each on the user-interface thread, with the meaning of the
    // operation of the same name in ViewOperations. A control the window does not have
    // reads as empty and takes nothing.
    virtual Text read_text_here(Control control) = 0;
    virtual void set_text_here(Control control, Text text) = 0;
    virtual void append_here(Control box, const Text& text) = 0;
    virtual bool set_clipboard_text_here(const Text& text) = 0;
    virtual bool add_tooltip_here(Control control, const Text& tip, int icon) = 0;
    virtual void open_web_page_here(const Text& url) = 0;
    // The toolkit's message box, on the calling thread: the answer, or a negative number
    // when a worker came after the hand-over was closed and nothing was shown.
    virtual int show_message_box_from_here(const Text& text, int style, const Text& title) = 0;

  private:
    template <typename Operation>
    auto on_ui_thread(Operation&& operation);

    UiThreadHandOver& ui_;
};

// A worker after shutdown: waits on a promise nobody keeps, until the process ends.
[[noreturn]] void park_worker();

}  // namespace zerlith
