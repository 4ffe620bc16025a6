#pragma once
// The clipboard at the end of the process.
//
// On X11 the clipboard's contents live in the program that set them, and they go with its
// process. A desktop may run a clipboard manager (the owner of the CLIPBOARD_MANAGER
// selection), which takes a copy when the owner asks it to (the SAVE_TARGETS conversion).
// Qt asks when its platform integration is torn down; the program never tears it down (see
// program_end.h), so it asks here instead.

#include <chrono>

namespace zerlith {

// When this process owns the clipboard and a clipboard manager runs, asks the manager to
// take a copy of the contents, and answers the manager's requests for them until it has
// (or has refused, or `at_most` has passed). Otherwise returns at once. No user input is
// taken meanwhile, and nothing else of the program's is waited for. True when the manager
// has taken the contents. User-interface thread, once the main window is gone.
bool hand_clipboard_to_manager(std::chrono::milliseconds at_most);

}  // namespace zerlith
