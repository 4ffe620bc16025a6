#pragma once
// The hand-over to the user-interface thread: one table of cases that every build runs on
// its own user-interface thread (the toolkit-free one of the hand-over's test, Qt's, Win32's
// under Wine), each giving only how its thread serves the workers while it waits.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/view/ui_thread_hand_over.h"

namespace zerlith::ui_thread_cases {

// Serves the calling user-interface thread's events (the hand-over's wake-ups among them)
// until `done` holds; false when it still does not after a time only a hang reaches.
using ServeUntil = std::function<bool(const std::function<bool()>& done)>;

struct Case {
    const char* name;
    void (*run)(UiThreadHandOver& ui, const ServeUntil& serve_until);
};

inline std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

inline void on_the_ui_thread_an_operation_runs_at_once_nested_in_the_caller(UiThreadHandOver& ui,
                                                                            const ServeUntil&) {
    for (const bool closed : {false, true}) {
        if (closed)
            ui.close();
        int order = 0;
        int ran_at = -1;
        EXPECT_TRUE(ui.run([&] { ran_at = order++; }));
        EXPECT_EQ(ran_at, 0) << "closed: " << closed;
        EXPECT_EQ(ui.call([] { return 42; }), 42) << "closed: " << closed;
    }
}

inline void a_workers_operation_runs_on_the_ui_thread_and_the_worker_waits_for_it(
    UiThreadHandOver& ui, const ServeUntil& serve_until) {
    const std::thread::id ui_thread = std::this_thread::get_id();
    std::atomic<bool> done{false};
    bool ran_on_ui = false;
    bool worker_saw_effect = false;
    std::optional<int> answer;
    std::thread worker([&] {
        int effect = 0;
        const bool ran = ui.run([&] {
            ran_on_ui = std::this_thread::get_id() == ui_thread && ui.is_current();
            effect = 7;
        });
        worker_saw_effect = ran && effect == 7 && !ui.is_current();
        answer = ui.call([] { return 5; });
        done = true;
    });
    EXPECT_TRUE(serve_until([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ran_on_ui);
    EXPECT_TRUE(worker_saw_effect);
    EXPECT_EQ(answer, 5);
}

inline void many_workers_at_once_lose_nothing_and_each_keeps_its_order(
    UiThreadHandOver& ui, const ServeUntil& serve_until) {
    constexpr int kWorkers = 6;
    constexpr int kOperations = 200;
    std::vector<std::pair<int, int>> log;  // touched on the user-interface thread only
    std::atomic<int> finished{0};
    std::atomic<int> not_run{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kOperations; ++i)
                if (!ui.run([&log, w, i] { log.emplace_back(w, i); }))
                    ++not_run;
            ++finished;
        });
    EXPECT_TRUE(serve_until([&] { return finished.load() == kWorkers; }));
    for (std::thread& worker : workers)
        worker.join();

    EXPECT_EQ(not_run.load(), 0);
    ASSERT_EQ(log.size(), static_cast<std::size_t>(kWorkers * kOperations));
    std::vector<int> next(kWorkers, 0);
    for (const auto& [w, i] : log) {
        EXPECT_EQ(i, next[static_cast<std::size_t>(w)]) << "worker " << w;
        next[static_cast<std::size_t>(w)] = i + 1;
    }
}

// An operation that enters a nested event loop (a modal message box does) lets the operations
// of other workers run there, so a worker is not held up by a box that another one waits on.
inline void operations_queued_behind_one_in_a_nested_loop_run_in_that_loop(
    UiThreadHandOver& ui, const ServeUntil& serve_until) {
    std::atomic<bool> second_ran{false};
    std::atomic<bool> served_nested{false};
    std::atomic<int> finished{0};
    std::thread first([&] {
        ui.run([&] {
            std::thread second([&] {
                ui.run([&] { second_ran = true; });
                ++finished;
            });
            served_nested = serve_until([&] { return second_ran.load(); });
            second.join();
        });
        ++finished;
    });
    EXPECT_TRUE(serve_until([&] { return finished.load() == 2; }));
    first.join();
    EXPECT_TRUE(served_nested.load());
    EXPECT_TRUE(second_ran.load());
}

// Runs still going at shutdown: what waits in the hand-over is dropped and its worker told
// so, and what comes later is refused at once, without the user-interface thread serving.
inline void after_close_waiting_and_later_operations_of_workers_never_run(UiThreadHandOver& ui,
                                                                          const ServeUntil&) {
    std::atomic<bool> queued_ran{false};
    std::atomic<bool> later_ran{false};
    std::atomic<int> outcome{-1};
    std::thread waiting([&] { outcome = ui.run([&] { queued_ran = true; }) ? 1 : 0; });
    // The user-interface thread serves nothing while it spins here.
    while (ui.waiting() == 0)
        std::this_thread::yield();
    ui.close();
    waiting.join();
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_EQ(ui.waiting(), 0u);

    std::optional<int> later_answer{1};
    std::thread later([&] {
        outcome = ui.run([&] { later_ran = true; }) ? 1 : 0;
        later_answer = ui.call([] { return 3; });
    });
    later.join();
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_FALSE(later_answer.has_value());
    EXPECT_FALSE(queued_ran);
    EXPECT_FALSE(later_ran);
}

inline std::vector<Case> all() {
    return {
        {"OnTheUiThreadAnOperationRunsAtOnceNestedInTheCaller",
         &on_the_ui_thread_an_operation_runs_at_once_nested_in_the_caller},
        {"AWorkersOperationRunsOnTheUiThreadAndTheWorkerWaitsForIt",
         &a_workers_operation_runs_on_the_ui_thread_and_the_worker_waits_for_it},
        {"ManyWorkersAtOnceLoseNothingAndEachKeepsItsOrder",
         &many_workers_at_once_lose_nothing_and_each_keeps_its_order},
        {"OperationsQueuedBehindOneInANestedLoopRunInThatLoop",
         &operations_queued_behind_one_in_a_nested_loop_run_in_that_loop},
        {"AfterCloseWaitingAndLaterOperationsOfWorkersNeverRun",
         &after_close_waiting_and_later_operations_of_workers_never_run},
    };
}

inline std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace zerlith::ui_thread_cases
