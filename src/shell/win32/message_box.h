#pragma once
// The message box of the system on Win32 (its decisions and test hook:
// shell/view/message_box.h).

#include "lookups/text.h"
#include "shell/view/message_box.h"

namespace zerlith {

class UiThread;

// Shows the box, owned by no window, on the calling thread, and returns when it is dismissed;
// OK, Esc and the close button give 0. On the user-interface thread it is modal to that
// thread's windows (the main window); on a worker it holds up only that worker, and the main
// window stays usable. From a worker after `ui` is closed nothing is shown and -1 is returned.
int show_message_box(UiThread& ui, const Text& text, int style, const Text& title);

// Where the boxes above appear, for shell/view/message_box.h's show_message_box().
MessageBoxScreen& win32_message_box_screen();

}  // namespace zerlith
