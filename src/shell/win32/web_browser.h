#pragma once
// Opening a web address in the desktop's default browser.

#include <functional>

#include "lookups/text.h"

namespace zerlith {

// The shell's "open" verb on the URL, in a normally shown window; returns at once, never
// reports a failure.
void open_web_page(const Text& url);

// While an opener is set, it receives every URL instead of the shell; for tests. An empty
// opener restores the shell. User-interface thread only.
using WebPageOpener = std::function<void(const Text& url)>;
void set_web_page_opener(WebPageOpener opener);

}  // namespace zerlith
