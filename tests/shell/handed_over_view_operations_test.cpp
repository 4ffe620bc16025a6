// The view operations as both toolkits carry them over, without a toolkit: every operation
// reaches the toolkit's part on the user-interface thread, from that thread or from a
// worker, with its arguments and its result; the message box alone is shown on the calling
// thread. The toolkit here keeps its controls' texts in a map and records what it is asked.

#include "shell/view/handed_over_view_operations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "plain_ui_thread.h"

namespace zerlith {
namespace {

using testing::PlainUiThread;

// What the toolkit's part was given last, as "name:arguments", and on which thread.
struct Calls {
    // last holds the most recent call as "name:arguments"; thread is the thread that recorded it.
    Text last;
    std::thread::id thread;

    void record(Text call) {
        last = std::move(call);
        thread = std::this_thread::get_id();
    }
};

// Global because open_page is passed as a plain function, which has nowhere else to record; each
// test run points it at that run's Calls.
Calls* opened_pages = nullptr;  // where the page opener below records

void open_page(const Text& url) {
    opened_pages->record("open:" + url);
}

struct PlainScreen final : MessageBoxScreen {
    explicit PlainScreen(Calls& calls) : calls_(calls) {}
    void show_from_ui_thread(const Text& text, const Text& title) override {
        calls_.record("box:" + text + ":" + title);
    }
    // Waits for an empty task on the user-interface thread, and shows nothing and returns false if
    // that hand-over fails; otherwise it records on the calling worker thread, which the
    // MessageBox case checks.
    bool show_from_worker(UiThreadHandOver& ui, const Text& text, const Text& title) override {
        if (!ui.run([] {}))
            return false;
        calls_.record("box from worker:" + text + ":" + title);
        return true;
    }
    Calls& calls_;
};

// The overrides are the toolkit's part: the base class calls them where it chooses, and they only
// record the call and keep texts in a map.
class PlainViewOperations final : public HandedOverViewOperations {
  public:
    PlainViewOperations(PlainUiThread& ui, PlainScreen& screen, Calls& calls)
        : HandedOverViewOperations(ui, screen, &open_page), calls_(calls) {}

    std::map<Control, Text> texts;

  private:
    Text read_text_here(Control control) override {
        calls_.record("read");
        const auto found = texts.find(control);
        // A control that has never been set reads as empty.
        return found == texts.end() ? Text{} : found->second;
    }
    void set_text_here(Control control, Text text) override {
        calls_.record("set:" + text);
        texts[control] = std::move(text);
    }
    void append_here(Control box, const Text& text) override {
        calls_.record("append:" + text);
        texts[box] += text;
    }
    bool set_clipboard_text_here(const Text& text) override {
        calls_.record("clipboard:" + text);
        return true;
    }
    bool add_tooltip_here(Control, const Text& tip, int icon) override {
        calls_.record("tip:" + tip + ":" + std::to_string(icon));
        // Succeeds only for a non-negative icon, so TipWithoutIcon, which passes -1, answers "no".
        return icon >= 0;
    }

    Calls& calls_;
};

struct Operation {
    const char* name;
    std::function<Text(ViewOperations&)> call;  // its result, as text
    Text reached;                               // what the toolkit's part was given
    Text result;
    bool on_calling_thread = false;
    // Defaults to reached, since members are initialised in order; only the message box records
    // something different when called from a worker.
    Text reached_from_worker = reached;
};

std::ostream& operator<<(std::ostream& out, const Operation& operation) {
    return out << operation.name;
}

class HandedOverViewOperationsTest : public ::testing::TestWithParam<std::tuple<Operation, bool>> {
};

TEST_P(HandedOverViewOperationsTest, ReachTheToolkitOnItsThreadAndAnswer) {
    const auto& [operation, from_worker] = GetParam();
    PlainUiThread ui;
    Calls calls;
    // Repointed on every run, so the page opener records into this run's calls.
    opened_pages = &calls;
    PlainScreen screen(calls);
    PlainViewOperations view(ui, screen, calls);
    // The control starts as "old", so Read has something to return.
    view.texts[Control::pr编辑框] = "old";
    const std::thread::id ui_thread = std::this_thread::get_id();

    Text result;
    // Stays the user-interface thread when the call is made directly.
    std::thread::id caller = ui_thread;
    if (from_worker) {
        std::atomic<bool> done{false};
        // From a worker, this thread serves the handed-over tasks until the worker is done, and
        // only then joins it.
        std::thread worker([&] {
            caller = std::this_thread::get_id();
            result = operation.call(view);
            done = true;
        });
        EXPECT_TRUE(ui.serve_until([&] { return done.load(); }));
        worker.join();
    } else {
        result = operation.call(view);
    }
    EXPECT_EQ(calls.last, from_worker ? operation.reached_from_worker : operation.reached);
    EXPECT_EQ(result, operation.result);
    // Every record must happen on the user-interface thread, except for an operation marked as
    // running on the calling thread.
    EXPECT_EQ(calls.thread, operation.on_calling_thread ? caller : ui_thread);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, HandedOverViewOperationsTest,
    ::testing::Combine(
        ::testing::Values(
            Operation{
                "Read",
                [](ViewOperations& view) { return view.read_control_text(Control::pr编辑框); },
                "read", "old"},
            Operation{"Set",
                      [](ViewOperations& view) {
                          view.set_control_text(Control::pr编辑框, "new");
                          // Reading back makes "read" the last recorded call and "new" the result.
                          return view.read_control_text(Control::pr编辑框);
                      },
                      "read", "new"},
            Operation{"Append",
                      [](ViewOperations& view) {
                          view.append_to_edit_box(Control::pr编辑框, "+1");
                          return Text{};
                      },
                      "append:+1", ""},
            Operation{"Clipboard",
                      [](ViewOperations& view) {
                          return Text(view.set_clipboard_text("copied") ? "yes" : "no");
                      },
                      "clipboard:copied", "yes"},
            Operation{"TipWithoutIcon",
                      [](ViewOperations& view) {
                          return Text(view.add_tooltip(Control::pr按钮, "tip", -1) ? "yes" : "no");
                      },
                      "tip:tip:-1", "no"},
            Operation{"WebPage",
                      [](ViewOperations& view) {
                          view.open_web_page("http://127.0.0.1/");
                          return Text{};
                      },
                      "open:http://127.0.0.1/", ""},
            Operation{
                "MessageBox",
                [](ViewOperations&
                       view) { return std::to_string(view.show_message_box("text", 0, "title")); },
                "box:text:title", "0", true, "box from worker:text:title"}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Operation, bool>>& param) {
        // Names each instance by operation and thread, e.g. "ReadFromAWorker".
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) ? "FromAWorker" : "OnTheUiThread");
    });

}  // namespace
}  // namespace zerlith
