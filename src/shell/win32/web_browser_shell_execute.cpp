/*
 * Hands a URL to the opener set for tests when there is one, else to the shell's open verb.
 */
#include <windows.h>

#include <shellapi.h>

#include "shell/view/web_browser.h"

namespace zerlith {

void open_web_page(const Text& url) {
    if (open_with_set_opener(url))
        return;
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace zerlith
