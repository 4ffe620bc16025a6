// The main window's events: none raised while it is built, each live one reaching its
// handler, and workers' operations run on the user-interface thread.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "main_window_fixture.h"
#include "pump.h"
#include "shell/model/window_model.h"
#include "shell/model/window_texts.h"

namespace zerlith {
namespace {

// The handlers are set before make_events_live, so anything the building raised would already have
// reached them; the empty 状态框 shows no domain change was raised, since a change of 域名编辑框 writes
// domain_changed there.
TEST_F(Win32MainWindowTest, BuildingRaisesNothingAndLiveEventsReachTheirHandlers) {
    std::vector<std::pair<Control, Text>> changes;
    int picks = 0;
    Text pick_read;
    window_->set_handlers({
        .box_changed = [&](Control box, const Text& text,
                           const TextChange&) { changes.emplace_back(box, text); },
        .delay_picked =
            [&] {
                ++picks;
                pick_read = window_->view().read_control_text(Control::延时组合框);
            },
        .destroyed = nullptr,
    });
    ViewOperations& view = window_->view();
    // The sample domain, put in while building, raised nothing.
    EXPECT_EQ(view.read_control_text(Control::状态框), "");
    window_->make_events_live();

    view.set_control_text(Control::pr编辑框, "a\xD6\xD0");
    view.set_control_text(Control::pr编辑框, "a\xD6\xD0");  // unchanged: raised again
    view.append_to_edit_box(Control::多行编辑框, "line\r\n");
    // Three changes: the two sets of pr编辑框 and the append, so changes[1] repeats changes[0] and
    // setting the same text raises again.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], std::make_pair(Control::pr编辑框, Text("a\xD6\xD0")));
    EXPECT_EQ(changes[2], std::make_pair(Control::多行编辑框, Text("line\r\n")));
    EXPECT_EQ(view.read_control_text(Control::pr编辑框), "a\xD6\xD0");

    // Each change of 域名编辑框 shows its status message.
    view.set_control_text(Control::域名编辑框, "example.com");
    EXPECT_EQ(view.read_control_text(Control::状态框), window_texts().domain_changed);
    // Cleared first, so the next check sees the status message written again rather than left
    // over.
    view.set_control_text(Control::状态框, "");
    view.set_control_text(Control::域名编辑框, "example.com");  // unchanged: raised again
    EXPECT_EQ(view.read_control_text(Control::状态框), window_texts().domain_changed);
    view.append_to_edit_box(Control::状态框, "\xB5\xDA");
    EXPECT_EQ(view.read_control_text(Control::状态框), window_texts().domain_changed + "\xB5\xDA");

    // Setting the delay box's text picks nothing; a pick from the list is read as the pick
    // (the user's actions on the box: delay_box_test.cpp).
    view.set_control_text(Control::延时组合框, "2500");
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(view.read_control_text(Control::延时组合框), "2500");
    HWND delay = control(Control::延时组合框);
    // Sends the combo box's notifications in the order a pick from its list does, setting the
    // selection to index 9 just before CBN_SELENDOK; the handler then fires once and reads that
    // item, 10000.
    for (const WORD code : {WORD{CBN_DROPDOWN}, WORD{CBN_SELENDOK}, WORD{CBN_CLOSEUP}}) {
        if (code == CBN_SELENDOK)
            SendMessageW(delay, CB_SETCURSEL, 9, 0);
        SendMessageW(GetParent(delay), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(delay), code),
                     reinterpret_cast<LPARAM>(delay));
    }
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(pick_read, "10000");
}

// Three workers each read the delay box and append 20 lines to 多行编辑框 while this thread pumps; the
// handler records whether it runs on the thread that made the window.
TEST_F(Win32MainWindowTest, WorkersOperationsRunOnTheUiThreadAndTheirHandlersBeforeTheyGoOn) {
    const DWORD ui_thread = GetCurrentThreadId();
    std::atomic<int> changes{0};
    bool all_on_ui_thread = true;
    window_->set_handlers({
        .box_changed =
            [&](Control, const Text&, const TextChange&) {
                ++changes;
                all_on_ui_thread = all_on_ui_thread && GetCurrentThreadId() == ui_thread;
            },
        .delay_picked = nullptr,
        .destroyed = nullptr,
    });
    window_->make_events_live();
    ViewOperations& view = window_->view();
    view.set_control_text(Control::延时组合框, "3000");

    constexpr int kWorkers = 3;
    constexpr int kLines = 20;
    std::atomic<int> finished{0};
    std::atomic<int> handled_before_going_on{0};
    std::atomic<int> delays_read{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            // A read from a worker must return what this thread set, 3000.
            if (view.read_control_text(Control::延时组合框) == "3000")
                ++delays_read;
            for (int i = 0; i < kLines; ++i) {
                const Text line = std::to_string(w) + ":" + std::to_string(i) + "\r\n";
                // Read just before the append; the line counts only if the counter rose by the
                // time the append returned.
                const int before = changes.load();
                view.append_to_edit_box(Control::多行编辑框, line);
                // The append's text-changed handler has run before the worker goes on.
                if (changes.load() > before)
                    ++handled_before_going_on;
            }
            ++finished;
        });
    }
    // Pumps before joining: the workers' operations run on this thread, so it must serve them
    // while they wait.
    const bool done = testing::pump_until([&] { return finished.load() == kWorkers; });
    for (std::thread& worker : workers)
        worker.join();
    // Asserted only after the joins, since destroying a joinable std::thread calls std::terminate.
    ASSERT_TRUE(done);
    EXPECT_EQ(delays_read.load(), kWorkers);
    EXPECT_EQ(handled_before_going_on.load(), kWorkers * kLines);
    EXPECT_EQ(changes.load(), kWorkers * kLines);
    EXPECT_TRUE(all_on_ui_thread);
    // Each line is "w:i\r\n": 5 bytes for i below 10, 6 bytes from 10 to 19, so 3 workers give 3 ×
    // (10 × 6 + 10 × 5) = 330 bytes.
    EXPECT_EQ(view.read_control_text(Control::多行编辑框).size(),
              static_cast<std::size_t>(kWorkers) * (kLines - 10) * 6 +
                  static_cast<std::size_t>(kWorkers) * 10 * 5);
}

}  // namespace
}  // namespace zerlith
