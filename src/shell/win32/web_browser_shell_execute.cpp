#include <windows.h>

#include <shellapi.h>

#include <utility>

#include "shell/win32/web_browser.h"

namespace zerlith {

namespace {

WebPageOpener& opener() {
    static WebPageOpener instead;
    return instead;
}

}  // namespace

void open_web_page(const Text& url) {
    if (opener()) {
        opener()(url);
        return;
    }
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void set_web_page_opener(WebPageOpener instead) {
    opener() = std::move(instead);
}

}  // namespace zerlith
