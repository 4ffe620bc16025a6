// The hand-over from workers to the user-interface thread, and message boxes from a worker
// and from the user-interface thread, on real windows under Wine.

#include "shell/win32/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "pump.h"
#include "shell/win32/gbk_edit_box.h"
#include "shell/win32/message_box.h"
#include "shell/win32/screen_text.h"
#include "ui_thread_cases.h"

namespace zerlith {
namespace {

using testing::pump_until;

// A top-level window holding one multi-line box, whose text-changed notifications it counts
// and records with the box's text at that moment.
struct BoxWindow {
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<BoxWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
            ++self->changes;
            self->handler_thread = GetCurrentThreadId();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    BoxWindow() {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &BoxWindow::procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"ZerlithUiThreadTestWindow";
        RegisterClassExW(&window_class);
        window = CreateWindowExW(0, L"ZerlithUiThreadTestWindow", L"test", WS_OVERLAPPEDWINDOW, 0,
                                 0, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        box = GbkEditBox::of(GbkEditBox::create(window, 7, 0, 0, 300, 200));
    }
    ~BoxWindow() { DestroyWindow(window); }

    HWND window = nullptr;
    GbkEditBox* box = nullptr;
    int changes = 0;
    DWORD handler_thread = 0;
};

// The cases every build runs, on the thread's messages; nested in an operation, the pump
// stands for a modal loop.
class Win32UiThreadCasesTest : public ::testing::TestWithParam<ui_thread_cases::Case> {};

TEST_P(Win32UiThreadCasesTest, Holds) {
    auto ui = std::make_unique<UiThread>();
    GetParam().run(*ui, [](const std::function<bool()>& done) { return pump_until(done); });
    // A wake-up still on its way goes with the window.
    ui.reset();
    pump_until([] { return true; });
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32UiThreadCasesTest, ::testing::ValuesIn(ui_thread_cases::all()),
                         ui_thread_cases::case_name);

TEST(Win32UiThreadTest, OperationsOfSeveralWorkersRunOnTheUiThreadWholeWithTheirHandlers) {
    UiThread ui;
    BoxWindow target;
    ASSERT_NE(target.box, nullptr);
    constexpr int kWorkers = 6;
    constexpr int kAppends = 40;
    std::atomic<int> finished{0};
    std::atomic<int> handled_before_return{0};
    std::atomic<int> off_thread{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kAppends; ++i) {
                int changes_after = 0;
                const Text line =
                    "worker " + std::to_string(w) + " line " + std::to_string(i) + "\r\n";
                const bool ran = ui.run([&] {
                    if (!ui.is_current())
                        ++off_thread;
                    const int before = target.changes;
                    target.box->append(line);
                    changes_after = target.changes - before;
                });
                // The text-changed handler has run before the worker goes on.
                if (ran && changes_after == 1)
                    ++handled_before_return;
            }
            ++finished;
        });
    }
    const bool done = pump_until([&] { return finished.load() == kWorkers; });
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(off_thread.load(), 0);
    EXPECT_EQ(handled_before_return.load(), kWorkers * kAppends);
    EXPECT_EQ(target.changes, kWorkers * kAppends);
    EXPECT_EQ(target.handler_thread, GetCurrentThreadId());
    // Every line arrived whole, each worker's in its order.
    const Text& text = target.box->text();
    for (int w = 0; w < kWorkers; ++w) {
        std::size_t from = 0;
        for (int i = 0; i < kAppends; ++i) {
            const Text line = "worker " + std::to_string(w) + " line " + std::to_string(i) + "\r\n";
            const std::size_t at = text.find(line, from);
            ASSERT_NE(at, Text::npos) << line;
            from = at + line.size();
        }
    }
}

struct TitleSearch {
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK match_title(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TitleSearch*>(data);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (search->title == text && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The shown top-level window of the thread whose title is `title`, or nullptr.
HWND find_box_of_thread(DWORD thread, const std::wstring& title) {
    TitleSearch search{title};
    EnumThreadWindows(thread, match_title, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(Win32MessageBoxTest, AWorkersBoxHoldsUpOnlyThatWorkerAndTheWindowStaysUsable) {
    UiThread ui;
    BoxWindow target;
    ShowWindow(target.window, SW_SHOW);
    const Text title = system_text("域名错误");
    std::atomic<DWORD> box_thread{0};
    std::atomic<int> answer{-2};
    std::thread shower([&] {
        box_thread = GetCurrentThreadId();
        answer = show_message_box(ui, system_text("请输入域名"), 0, title);
    });
    HWND box = nullptr;
    ASSERT_TRUE(pump_until([&] {
        return box_thread.load() != 0 &&
               (box = find_box_of_thread(box_thread.load(), gbk_to_screen(title))) != nullptr;
    }));
    // While the box is up, the window takes input and other workers' operations go on.
    EXPECT_TRUE(IsWindowEnabled(target.window));
    std::atomic<bool> appended{false};
    std::thread appender([&] {
        ui.run([&] { target.box->append("behind the box\r\n"); });
        appended = true;
    });
    EXPECT_TRUE(pump_until([&] { return appended.load(); }));
    appender.join();
    EXPECT_EQ(target.box->text(), "behind the box\r\n");
    EXPECT_EQ(answer.load(), -2);  // the worker still waits
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(pump_until([&] { return answer.load() != -2; }));
    shower.join();
    EXPECT_EQ(answer.load(), 0);
}

TEST(Win32MessageBoxTest, TheUiThreadsBoxIsModalToItsWindows) {
    UiThread ui;
    BoxWindow target;
    ShowWindow(target.window, SW_SHOW);
    const Text title = system_text("复制成功提示 ");
    std::atomic<bool> window_was_disabled{false};
    std::atomic<bool> appended_behind_box{false};
    std::atomic<bool> dismissed{false};
    const DWORD ui_thread = GetCurrentThreadId();
    // Another thread watches for the box, looks at the window and dismisses the box.
    std::thread watcher([&] {
        for (int tries = 0; tries < 6000 && !dismissed; ++tries) {
            if (HWND box = find_box_of_thread(ui_thread, gbk_to_screen(title))) {
                window_was_disabled = !IsWindowEnabled(target.window);
                // A worker's operation is carried out behind the box.
                appended_behind_box = ui.run([&] { target.box->append("behind\r\n"); });
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(10);
        }
    });
    const int answer = show_message_box(ui, system_text("复制成功！"), 0, title);
    dismissed = true;
    watcher.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(window_was_disabled.load());
    EXPECT_TRUE(appended_behind_box.load());
    EXPECT_EQ(target.box->text(), "behind\r\n");
    EXPECT_TRUE(IsWindowEnabled(target.window));
}

TEST(Win32MessageBoxTest, AWorkerAfterShutdownIsShownNothing) {
    UiThread ui;
    ui.close();
    std::atomic<int> answer{-2};
    std::thread worker([&] { answer = show_message_box(ui, "text", 0, "title"); });
    EXPECT_TRUE(pump_until([&] { return answer.load() != -2; }));
    worker.join();
    EXPECT_EQ(answer.load(), -1);
}

}  // namespace
}  // namespace zerlith
