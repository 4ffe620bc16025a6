#include <windows.h>

#include <shellapi.h>

#include "shell/win32/web_browser.h"

namespace zerlith {

void open_web_page(const Text& url) {
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace zerlith
