// The view operations as both toolkits carry them over, without a toolkit: every operation
// reaches the toolkit's part on the user-interface thread, from that thread or from a
// worker, with its arguments and its result; the message box alone is shown on the calling
// thread. The toolkit here keeps its controls' texts in a map.

#include "shell/view/handed_over_view_operations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "plain_ui_thread.h"

namespace zerlith {
namespace {

using testing::PlainUiThread;

class PlainViewOperations final : public HandedOverViewOperations {
  public:
    explicit PlainViewOperations(PlainUiThread& ui) : HandedOverViewOperations(ui) {}

    std::map<Control, Text> texts;
    Text last;                    // what the last call was given, as "name:arguments"
    std::thread::id last_thread;  // the thread it ran on

  private:
    void record(Text call) {
        last = std::move(call);
        last_thread = std::this_thread::get_id();
    }
    Text read_text_here(Control control) override {
        record("read");
        const auto found = texts.find(control);
        return found == texts.end() ? Text{} : found->second;
    }
    void set_text_here(Control control, Text text) override {
        record("set:" + text);
        texts[control] = std::move(text);
    }
    void append_here(Control box, const Text& text) override {
        record("append:" + text);
        texts[box] += text;
    }
    bool set_clipboard_text_here(const Text& text) override {
        record("clipboard:" + text);
        return true;
    }
    bool add_tooltip_here(Control, const Text& tip, int icon) override {
        record("tip:" + tip + ":" + std::to_string(icon));
        return icon >= 0;
    }
    void open_web_page_here(const Text& url) override { record("open:" + url); }
    int show_message_box_from_here(const Text& text, int style, const Text& title) override {
        record("box:" + text + ":" + title);
        return style;
    }
};

struct Operation {
    const char* name;
    std::function<Text(ViewOperations&)> call;  // its result, as text
    Text reached;                               // what the toolkit's part was given
    Text result;
    bool on_calling_thread = false;
};

class HandedOverViewOperationsTest : public ::testing::TestWithParam<std::tuple<Operation, bool>> {
};

TEST_P(HandedOverViewOperationsTest, ReachTheToolkitOnItsThreadAndAnswer) {
    const auto& [operation, from_worker] = GetParam();
    PlainUiThread ui;
    PlainViewOperations view(ui);
    view.texts[Control::pr编辑框] = "old";
    const std::thread::id ui_thread = std::this_thread::get_id();

    Text result;
    std::thread::id caller = ui_thread;
    if (from_worker) {
        std::atomic<bool> done{false};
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
    EXPECT_EQ(view.last, operation.reached);
    EXPECT_EQ(result, operation.result);
    EXPECT_EQ(view.last_thread, operation.on_calling_thread ? caller : ui_thread);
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
                       view) { return std::to_string(view.show_message_box("text", 4, "title")); },
                "box:text:title", "4", true}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Operation, bool>>& param) {
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) ? "FromAWorker" : "OnTheUiThread");
    });

}  // namespace
}  // namespace zerlith
