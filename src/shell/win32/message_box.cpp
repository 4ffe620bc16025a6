#include "shell/win32/message_box.h"

#include <windows.h>

#include <mutex>
#include <utility>

#include "shell/win32/screen_text.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {

namespace {

constexpr int kDismissed = 0;
constexpr int kNotShown = -1;

std::mutex hook_mutex;
MessageBoxHook& hook_slot() {
    static MessageBoxHook hook;
    return hook;
}

MessageBoxHook current_hook() {
    const std::lock_guard lock(hook_mutex);
    return hook_slot();
}

}  // namespace

void set_message_box_hook(MessageBoxHook hook) {
    const std::lock_guard lock(hook_mutex);
    hook_slot() = std::move(hook);
}

int show_message_box(UiThread& ui, const Text& text, int style, const Text& title) {
    const bool from_ui_thread = ui.is_current();
    if (const MessageBoxHook hook = current_hook())
        return hook({text, style, title, from_ui_thread});
    // A worker after shutdown shows nothing: the window it would report to is gone.
    if (!from_ui_thread && !ui.run([] {}))
        return kNotShown;
    // Task-modal: with no owner, the box disables the calling thread's own windows, which on
    // the user-interface thread is the main window and on a worker is none.
    const std::wstring shown_text = gbk_to_screen(text.c_str());
    const std::wstring shown_title = gbk_to_screen(title.c_str());
    MessageBoxW(nullptr, shown_text.c_str(), shown_title.c_str(),
                MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
    return kDismissed;
}

}  // namespace zerlith
