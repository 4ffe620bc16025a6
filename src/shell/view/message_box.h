#pragma once
// The message box of the system, as both toolkits decide it: style 0 is one OK button and no
// icon, and OK, Esc and the close button give 0. Styles other than 0 are shown as style 0.
// A test may set a hook that takes every request instead of the screen; from a worker after
// the hand-over is closed nothing is shown and -1 is returned at once. Where and how a box
// appears (owner, modality, the thread that shows it) is the toolkit's MessageBoxScreen.

#include <functional>

#include "lookups/text.h"
#include "shell/view/ui_thread_hand_over.h"

namespace zerlith {

// What a box would have shown, for tests.
struct MessageBoxRequest {
    Text text;
    int style = 0;
    Text title;
    bool from_ui_thread = false;
};
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// While a hook is set, no box appears: every call goes to the hook, on the calling thread,
// and returns its answer. Set it before any worker starts showing boxes; an empty hook shows
// real boxes again.
void set_message_box_hook(MessageBoxHook hook);

// How a toolkit puts a box on the screen.
class MessageBoxScreen {
  public:
    // Shows the box for the user-interface thread and returns when it is dismissed.
    virtual void show_from_ui_thread(const Text& text, const Text& title) = 0;
    // Shows the box for a worker, holding up only that worker, and returns when it is
    // dismissed; false, with nothing shown, when `ui` is closed.
    virtual bool show_from_worker(UiThreadHandOver& ui, const Text& text, const Text& title) = 0;

  protected:
    ~MessageBoxScreen() = default;
};

// Shows the box on `screen` (or gives it to the hook) and returns the answer: 0 when it is
// dismissed, -1 when a worker came after `ui` was closed.
int show_message_box(MessageBoxScreen& screen, UiThreadHandOver& ui, const Text& text, int style,
                     const Text& title);

}  // namespace zerlith
