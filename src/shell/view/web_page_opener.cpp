/*
 * Keeps one test opener in a function-local static: set_web_page_opener() replaces it, and
 * open_with_set_opener() hands each URL to it while it is non-empty.
 */
#include <utility>

#include "shell/view/web_browser.h"

namespace zerlith {

namespace {

WebPageOpener& opener_slot() {
    static WebPageOpener opener;
    return opener;
}

}  // namespace

void set_web_page_opener(WebPageOpener opener) {
    opener_slot() = std::move(opener);
}

bool open_with_set_opener(const Text& url) {
    if (!opener_slot())
        return false;
    opener_slot()(url);
    return true;
}

}  // namespace zerlith
