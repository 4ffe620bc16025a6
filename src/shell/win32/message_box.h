#pragma once
// The message box of the system: style 0 is one OK button and no icon.

#include <functional>

#include "lookups/text.h"

namespace zerlith {

class UiThread;

// Shows the box, owned by no window, on the calling thread, and returns when it is dismissed;
// OK, Esc and the close button give 0. On the user-interface thread it is modal to that
// thread's windows (the main window); on a worker it holds up only that worker, and the main
// window stays usable. From a worker after `ui` is closed nothing is shown and -1 is returned.
int show_message_box(UiThread& ui, const Text& text, int style, const Text& title);

// What a box would have shown, for tests.
struct MessageBoxRequest {
    Text text;
    int style = 0;
    Text title;
    bool from_ui_thread = false;
};
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// While a hook is set no box appears: every call goes to the hook, on the calling thread.
void set_message_box_hook(MessageBoxHook hook);

}  // namespace zerlith
