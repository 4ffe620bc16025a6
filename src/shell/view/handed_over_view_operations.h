#pragma once
// The view operations as both toolkits carry them out: each operation handed over to the
// user-interface thread (a worker waits for it, handlers included), message boxes shown on the
// calling thread as shell/view/message_box.h decides, and a worker that comes after the hand-over
// is closed at shutdown parked: it stays in the operation until the process ends and is never
// answered, so it never goes on to touch state that shutdown releases. A toolkit's view operations
// derive from it and give only what they do to their controls.

#include "lookups/text.h"
#include "shell/view/message_box.h"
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
    // Asks the desktop to show a web page (the toolkit's open_web_page()).
    using PageOpening = void (*)(const Text& url);

    // `ui` and `boxes`, where the message boxes appear, must outlive the operations.
    HandedOverViewOperations(UiThreadHandOver& ui, MessageBoxScreen& boxes, PageOpening open_page)
        : ui_(ui), boxes_(boxes), open_page_(open_page) {}
    ~HandedOverViewOperations() override = default;

    // The toolkit's part, each on the user-interface thread, with the meaning of the
    // operation of the same name in ViewOperations. A control the window does not have
    // reads as empty and takes nothing.
    virtual Text read_text_here(Control control) = 0;
    virtual void set_text_here(Control control, Text text) = 0;
    virtual void append_here(Control box, const Text& text) = 0;
    virtual bool set_clipboard_text_here(const Text& text) = 0;
    virtual bool add_tooltip_here(Control control, const Text& tip, int icon) = 0;

  private:
    template <typename Operation>
    auto on_ui_thread(Operation&& operation);

    UiThreadHandOver& ui_;
    MessageBoxScreen& boxes_;
    PageOpening open_page_;
};

}  // namespace zerlith
