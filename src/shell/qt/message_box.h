#pragma once
// The message box of the system on Qt (its decisions and test hook: shell/view/message_box.h).

#include "lookups/text.h"
#include "shell/view/message_box.h"

class QWidget;

namespace zerlith {

class UiThread;

// Shows the box and returns when it is dismissed; OK, Esc and the close button give 0.
// Called on the user-interface thread the box belongs to the owner window and is modal to it
// alone (to the whole program while there is none), so the boxes that runs show meanwhile
// can still be dismissed. Called from a worker the box belongs to no window and is shown
// without modality, and only that worker waits, so the main window stays usable and several
// boxes can be up at once. From a worker after `ui` is closed nothing is shown and -1 is
// returned at once.
int show_message_box(UiThread& ui, const Text& text, int style, const Text& title);

// Where the boxes above appear, for shell/view/message_box.h's show_message_box().
MessageBoxScreen& qt_message_box_screen();

// The window that boxes shown on the user-interface thread belong to: the main window, which
// sets itself when it is built. It is forgotten when it is destroyed. User-interface thread
// only.
void set_message_box_owner(QWidget* window);

}  // namespace zerlith
