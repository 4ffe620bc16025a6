#pragma once
// Opening a web address in the desktop's default browser.

#include "lookups/text.h"

namespace zerlith {

// The shell's "open" verb on the URL, in a normally shown window; returns at once, never
// reports a failure.
void open_web_page(const Text& url);

}  // namespace zerlith
