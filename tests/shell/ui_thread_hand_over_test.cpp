// The shared hand-over to the user-interface thread without a toolkit: the table of cases
// every build runs, and the bookkeeping of its wake-ups, which only a thread that drains
// when the test says so can show exactly.

#include "shell/view/ui_thread_hand_over.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plain_ui_thread.h"
#include "ui_thread_cases.h"

namespace zerlith {
namespace {

using testing::PlainUiThread;

class PlainUiThreadCasesTest : public ::testing::TestWithParam<ui_thread_cases::Case> {};

TEST_P(PlainUiThreadCasesTest, Holds) {
    PlainUiThread ui;
    GetParam().run(ui, [&ui](const std::function<bool()>& done) { return ui.serve_until(done); });
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainUiThreadCasesTest, ::testing::ValuesIn(ui_thread_cases::all()),
                         ui_thread_cases::case_name);

// Workers that queue while a wake-up is pending ask for no other, and a drain runs only what
// was queued when it began: what comes meanwhile asks for the next wake-up and waits for it.
TEST(UiThreadHandOverTest, OneWakeUpAtATimeAndADrainRunsOnlyWhatWasQueuedWhenItBegan) {
    constexpr int kWorkers = 4;
    PlainUiThread ui;
    std::vector<int> ran;  // user-interface thread only
    std::atomic<bool> release_late{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            ui.run([&, w] {
                const bool first = ran.empty();
                ran.push_back(w);
                if (first) {
                    // The first operation lets one more worker queue while the drain goes on.
                    release_late = true;
                    while (ui.waiting() < kWorkers)
                        std::this_thread::yield();
                }
            });
        });
    while (ui.waiting() < kWorkers)
        std::this_thread::yield();
    EXPECT_EQ(ui.wake_ups_asked(), 1);

    workers.emplace_back([&] {
        while (!release_late)
            std::this_thread::yield();
        ui.run([&] { ran.push_back(kWorkers); });
    });
    ASSERT_TRUE(ui.serve_once());
    EXPECT_EQ(ran.size(), static_cast<std::size_t>(kWorkers));
    EXPECT_EQ(ui.waiting(), 1u);
    EXPECT_EQ(ui.wake_ups_asked(), 2);

    ASSERT_TRUE(ui.serve_once());
    EXPECT_EQ(ran.size(), static_cast<std::size_t>(kWorkers + 1));
    EXPECT_EQ(ran.back(), kWorkers);
    EXPECT_FALSE(ui.serve_once());
    for (std::thread& worker : workers)
        worker.join();
}

}  // namespace
}  // namespace zerlith
