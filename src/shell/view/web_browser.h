#pragma once
// Opening a web address in the desktop's default browser. Each toolkit defines
// open_web_page() with its desktop's call (xdg-open through Qt, the shell's "open" verb on
// Windows); the opener that tests put in the desktop's place is shared.

#include <functional>

#include "lookups/text.h"

namespace zerlith {

// Asks the desktop to show the URL in its default browser, in a normally shown window.
// Returns at once; a failure is not reported. User-interface thread only.
void open_web_page(const Text& url);

// While an opener is set, it receives every URL instead of the desktop; for tests. An empty
// opener restores the desktop. User-interface thread only.
using WebPageOpener = std::function<void(const Text& url)>;
void set_web_page_opener(WebPageOpener opener);

// For a toolkit's open_web_page(): gives the URL to the opener a test has set; false, with
// nothing done, while none is set.
bool open_with_set_opener(const Text& url);

}  // namespace zerlith
