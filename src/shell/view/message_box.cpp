/*
 * Shows a message box through a test hook when one is set, and otherwise on the toolkit's screen,
 * by the UI-thread or the worker path. The hook is kept in a function-local static guarded by
 * hook_mutex.
 */
#include "shell/view/message_box.h"

#include <mutex>
#include <utility>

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

int show_message_box(MessageBoxScreen& screen, UiThreadHandOver& ui, const Text& text, int style,
                     const Text& title) {
    const bool from_ui_thread = ui.is_current();
    // The hook is copied under the lock and called outside it, so a hook may call
    // set_message_box_hook without deadlocking.
    if (const MessageBoxHook hook = current_hook())
        return hook({text, style, title, from_ui_thread});
    if (from_ui_thread) {
        screen.show_from_ui_thread(text, title);
        return kDismissed;
    }
    // A worker after shutdown shows nothing: the window it would report to is gone.
    return screen.show_from_worker(ui, text, title) ? kDismissed : kNotShown;
}

}  // namespace zerlith
