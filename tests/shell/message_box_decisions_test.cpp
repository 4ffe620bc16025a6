// What both toolkits' message boxes decide alike, without a toolkit: the hook first, then the
// user-interface thread's box or the worker's, and nothing for a worker after shutdown. The
// screen here records where a box would have gone; how each toolkit shows it is tested on
// its own window (message_box_test.cpp, win32/ui_thread_test.cpp).

#include "shell/view/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "plain_ui_thread.h"

namespace zerlith {
namespace {

using testing::PlainUiThread;

// Where a box ended up in one case.
enum class Shown { Nothing, ToHook, FromUiThread, FromWorker };

// Records each box and where it was sent, keeping only the last text and title.
struct RecordingScreen final : MessageBoxScreen {
    std::vector<Shown> shown;
    Text text;
    Text title;

    void show_from_ui_thread(const Text& box_text, const Text& box_title) override {
        shown.push_back(Shown::FromUiThread);
        text = box_text;
        title = box_title;
    }
    bool show_from_worker(UiThreadHandOver& ui, const Text& box_text,
                          const Text& box_title) override {
        // First hands an empty task to the UI thread. If run refuses, as after ui.close(), the
        // screen reports failure and records nothing.
        if (!ui.run([] {}))
            return false;
        shown.push_back(Shown::FromWorker);
        text = box_text;
        title = box_title;
        return true;
    }
};

// One case. closed means ui.close() is called before the box is asked for; answer is what
// show_message_box must return.
struct Decision {
    const char* name;
    std::optional<int> hook_answer;  // nullopt: no hook
    bool from_worker;
    bool closed;
    int answer;
    Shown shown;
};

std::ostream& operator<<(std::ostream& out, const Decision& decision) {
    return out << decision.name;
}

class MessageBoxDecisionTest : public ::testing::TestWithParam<Decision> {};

TEST_P(MessageBoxDecisionTest, ShowsWhereTheCaseSaysAndAnswers) {
    const Decision& decision = GetParam();
    PlainUiThread ui;
    RecordingScreen screen;
    std::vector<MessageBoxRequest> requests;
    if (decision.hook_answer)
        set_message_box_hook([&](const MessageBoxRequest& request) {
            requests.push_back(request);
            return *decision.hook_answer;
        });
    if (decision.closed)
        ui.close();

    // -2 is a value no case expects, so serving goes on until the worker stores whatever answer it
    // gets.
    std::atomic<int> answer{-2};
    const auto show = [&] { answer = show_message_box(screen, ui, "text", 16, "title"); };
    if (decision.from_worker) {
        std::thread worker(show);
        // The UI thread must serve hand-overs, or a worker's ui.run would never be carried out.
        EXPECT_TRUE(ui.serve_until([&] { return answer.load() != -2; }));
        worker.join();
    } else {
        show();
    }
    // Cleared before the checks, so an assertion that returns early does not leave the hook for
    // the next case.
    set_message_box_hook({});

    EXPECT_EQ(answer.load(), decision.answer);
    if (decision.shown == Shown::ToHook) {
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].text, "text");
        EXPECT_EQ(requests[0].style, 16);
        EXPECT_EQ(requests[0].title, "title");
        // The request must say whether it came from the UI thread, which is true only when no
        // worker made the call.
        EXPECT_EQ(requests[0].from_ui_thread, !decision.from_worker);
        EXPECT_TRUE(screen.shown.empty());
        return;
    }
    EXPECT_TRUE(requests.empty());
    if (decision.shown == Shown::Nothing) {
        EXPECT_TRUE(screen.shown.empty());
        return;
    }
    EXPECT_EQ(screen.shown, std::vector<Shown>{decision.shown});
    EXPECT_EQ(screen.text, "text");
    EXPECT_EQ(screen.title, "title");
}

// Per the table, a hook answers in every case, even after shutdown. Without a hook, the UI thread
// still shows its own box after shutdown and gets 0, while a worker after shutdown sees nothing
// and gets -1.
INSTANTIATE_TEST_SUITE_P(
    Decisions, MessageBoxDecisionTest,
    ::testing::Values(
        Decision{"HookTakesTheUiThreadsBox", 5, false, false, 5, Shown::ToHook},
        Decision{"HookTakesAWorkersBox", 0, true, false, 0, Shown::ToHook},
        Decision{"HookTakesAWorkersBoxAfterShutdown", 3, true, true, 3, Shown::ToHook},
        Decision{"UiThreadShowsItsOwn", std::nullopt, false, false, 0, Shown::FromUiThread},
        Decision{"UiThreadShowsItsOwnAfterShutdown", std::nullopt, false, true, 0,
                 Shown::FromUiThread},
        Decision{"WorkerShowsItsOwn", std::nullopt, true, false, 0, Shown::FromWorker},
        Decision{"WorkerAfterShutdownIsShownNothing", std::nullopt, true, true, -1,
                 Shown::Nothing}),
    [](const ::testing::TestParamInfo<Decision>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zerlith
