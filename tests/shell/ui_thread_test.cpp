#include "shell/qt/ui_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace zerlith {
namespace {

// Generous: only a hang should ever reach it.
constexpr int kHangMs = 30000;

// Waits for the worker while the user-interface thread keeps serving it.
void join_serving(std::thread& worker, const std::atomic<bool>& done) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kHangMs));
    worker.join();
}

TEST(UiThreadTest, OnTheUiThreadAnOperationRunsAtOnceNestedInTheCaller) {
    UiThread ui;
    for (const bool closed : {false, true}) {
        if (closed)
            ui.close();
        int order = 0;
        int ran_at = -1;
        EXPECT_TRUE(ui.run([&] { ran_at = order++; }));
        EXPECT_EQ(ran_at, 0) << "closed: " << closed;
        EXPECT_EQ(ui.call([] { return 42; }), 42);
    }
}

TEST(UiThreadTest, AWorkersOperationRunsOnTheUiThreadAndTheWorkerWaitsForIt) {
    UiThread ui;
    QThread* const ui_thread = QThread::currentThread();
    std::atomic<bool> done{false};
    bool ran_on_ui = false;
    bool worker_saw_effect = false;
    std::optional<int> answer;
    std::thread worker([&] {
        int effect = 0;
        const bool ran = ui.run([&] {
            ran_on_ui = QThread::currentThread() == ui_thread;
            effect = 7;
        });
        worker_saw_effect = ran && effect == 7;
        answer = ui.call([] { return 5; });
        done = true;
    });
    join_serving(worker, done);
    EXPECT_TRUE(ran_on_ui);
    EXPECT_TRUE(worker_saw_effect);
    EXPECT_EQ(answer, 5);
}

TEST(UiThreadTest, ManyWorkersAtOnceLoseNothingAndEachKeepsItsOrder) {
    constexpr int kWorkers = 6;
    constexpr int kOperations = 200;
    UiThread ui;
    std::vector<std::pair<int, int>> log;  // touched on the user-interface thread only
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kOperations; ++i)
                ui.run([&log, w, i] { log.emplace_back(w, i); });
            ++finished;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == kWorkers; }, kHangMs));
    for (std::thread& worker : workers)
        worker.join();

    ASSERT_EQ(log.size(), static_cast<std::size_t>(kWorkers * kOperations));
    std::vector<int> next(kWorkers, 0);
    for (const auto& [w, i] : log) {
        EXPECT_EQ(i, next[static_cast<std::size_t>(w)]) << "worker " << w;
        next[static_cast<std::size_t>(w)] = i + 1;
    }
}

// Runs under load hand over one operation after another with no pause between them. The
// user-interface thread must still get to its other events between their operations (the
// user's input, a close of the window): an event posted meanwhile waits behind the
// operations already handed over, not behind every one the workers keep handing over.
TEST(UiThreadTest, WorkersWithoutAPauseLeaveTheUiThreadItsOtherEvents) {
    constexpr int kWorkers = 4;
    constexpr int kGiveUpAfter = 3000;  // operations: the workers stop then in any case
    UiThread ui;
    std::atomic<bool> stop{false};
    std::atomic<int> operations{0};
    std::atomic<int> finished{0};
    int posted_after = -1;         // operations run when the event was posted
    std::optional<int> ran_after;  // operations run when it got its turn
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            while (!stop && operations < kGiveUpAfter)
                ui.run([&] {
                    if (posted_after < 0) {
                        posted_after = operations;
                        QMetaObject::invokeMethod(
                            &ui,
                            [&] {
                                ran_after = operations.load();
                                stop = true;
                            },
                            Qt::QueuedConnection);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ++operations;
                });
            ++finished;
        });
    // The program's own kind of event loop, not a test's polling one.
    QEventLoop loop;
    QTimer::singleShot(kHangMs, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (ran_after)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    stop = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == kWorkers; }, kHangMs));
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_TRUE(ran_after.has_value());
    std::cout << "the event ran " << *ran_after - posted_after
              << " operations after it was posted\n";
    // Ahead of it: the rest of the running wake-up and the one posted before it, each
    // running at most one operation per worker; before, it waited for hundreds.
    EXPECT_LE(*ran_after - posted_after, kWorkers * kWorkers);
}

// The same for what comes in through a file descriptor (the window system's input, a
// command line): it is read between the workers' operations.
TEST(UiThreadTest, WorkersWithoutAPauseLeaveTheUiThreadItsInput) {
    constexpr int kWorkers = 4;
    constexpr int kGiveUpAfter = 3000;
    UiThread ui;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    QSocketNotifier input(pipe_ends[0], QSocketNotifier::Read);
    std::atomic<bool> stop{false};
    std::atomic<int> operations{0};
    std::atomic<int> finished{0};
    int written_after = -1;
    std::optional<int> read_after;
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(pipe_ends[0], &byte, 1);
        input.setEnabled(false);
        read_after = operations.load();
        stop = true;
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            while (!stop && operations < kGiveUpAfter)
                ui.run([&] {
                    if (written_after < 0) {
                        written_after = operations;
                        [[maybe_unused]] const ssize_t put = ::write(pipe_ends[1], "x", 1);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ++operations;
                });
            ++finished;
        });
    QEventLoop loop;
    QTimer::singleShot(kHangMs, &loop, &QEventLoop::quit);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    loop.exec();
    stop = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == kWorkers; }, kHangMs));
    for (std::thread& worker : workers)
        worker.join();
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ASSERT_TRUE(read_after.has_value());
    std::cout << "the input was read " << *read_after - written_after
              << " operations after it came\n";
    EXPECT_LE(*read_after - written_after, kWorkers * kWorkers);
}

TEST(UiThreadTest, WorkersAreServedWhileTheUiThreadShowsAModalMessageBox) {
    constexpr int kOperations = 20;
    UiThread ui;
    std::atomic<bool> done{false};
    int ran_behind_box = 0;
    std::thread worker([&] {
        for (int i = 0; i < kOperations; ++i)
            ui.run([&] {
                if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr)
                    ++ran_behind_box;
            });
        done = true;
    });

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &box, [&] {
        if (done)
            box.done(0);
    });
    watcher.start(1);
    // The worker cannot finish unless the box's own event loop serves it.
    box.exec();
    worker.join();
    EXPECT_EQ(ran_behind_box, kOperations);
}

TEST(UiThreadTest, AfterCloseWaitingAndLaterOperationsOfWorkersNeverRun) {
    auto ui = std::make_unique<UiThread>();
    std::atomic<bool> queued_ran{false};
    std::atomic<bool> later_ran{false};
    std::atomic<int> outcome{-1};
    std::atomic<bool> about_to_queue{false};

    std::thread waiting([&] {
        about_to_queue = true;
        outcome = ui->run([&] { queued_ran = true; }) ? 1 : 0;
    });
    // The user-interface thread serves nothing while it spins here, so the operation stays
    // queued until close() drops it; events posted meanwhile go with the object.
    while (!about_to_queue)
        std::this_thread::yield();
    QTest::qSleep(20);
    ui->close();
    waiting.join();
    EXPECT_EQ(outcome.load(), 0);

    std::optional<int> later_answer{1};
    std::thread later([&] {
        outcome = ui->run([&] { later_ran = true; }) ? 1 : 0;
        later_answer = ui->call([] { return 3; });
    });
    later.join();  // returns without the user-interface thread serving it
    ui.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_FALSE(later_answer.has_value());
    EXPECT_FALSE(queued_ran);
    EXPECT_FALSE(later_ran);
}

}  // namespace
}  // namespace zerlith
