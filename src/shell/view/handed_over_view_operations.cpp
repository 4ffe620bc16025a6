/*
 * Routes each view operation through the user-interface hand-over, and parks the calling worker
 * when the hand-over reports that it is closed. on_ui_thread uses run() for operations returning
 * void and call() for those returning a value. The derived class's *_here method does the work on
 * the user-interface thread.
 */
#include "shell/view/handed_over_view_operations.h"

#include <future>
#include <type_traits>
#include <utility>

namespace zerlith {

namespace {

// A worker after shutdown: waits on a promise nobody keeps, until the process ends.
[[noreturn]] void park_worker() {
    std::promise<void> never;
    const std::future<void> kept = never.get_future();
    while (true)
        kept.wait();
}

}  // namespace

template <typename Operation>
auto HandedOverViewOperations::on_ui_thread(Operation&& operation) {
    // A closed hand-over gives false from run() and an empty result from call(). Either way the
    // worker never returns.
    if constexpr (std::is_void_v<std::invoke_result_t<Operation&>>) {
        if (!ui_.run(std::forward<Operation>(operation)))
            park_worker();
    } else {
        auto result = ui_.call(std::forward<Operation>(operation));
        if (!result)
            park_worker();
        return *std::move(result);
    }
}

Text HandedOverViewOperations::read_control_text(Control control) {
    return on_ui_thread([&] { return read_text_here(control); });
}

void HandedOverViewOperations::set_control_text(Control control, Text text) {
    // Capturing by reference works because the caller waits until the operation has run before
    // this returns.
    on_ui_thread([&] { set_text_here(control, std::move(text)); });
}

void HandedOverViewOperations::append_to_edit_box(Control box, const Text& text) {
    on_ui_thread([&] { append_here(box, text); });
}

int HandedOverViewOperations::show_message_box(const Text& text, int style, const Text& title) {
    // Message boxes skip on_ui_thread because show_message_box picks the thread itself. It returns
    // -1 to a worker that comes after close.
    const int answer = zerlith::show_message_box(boxes_, ui_, text, style, title);
    if (answer < 0)
        park_worker();
    return answer;
}

bool HandedOverViewOperations::set_clipboard_text(const Text& text) {
    return on_ui_thread([&] { return set_clipboard_text_here(text); });
}

bool HandedOverViewOperations::add_tooltip(Control control, const Text& tip, int icon) {
    return on_ui_thread([&] { return add_tooltip_here(control, tip, icon); });
}

void HandedOverViewOperations::open_web_page(const Text& url) {
    on_ui_thread([&] { open_page_(url); });
}

}  // namespace zerlith
