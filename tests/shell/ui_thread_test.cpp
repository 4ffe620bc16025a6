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
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "ui_thread_cases.h"

namespace zerlith {
namespace {

// Generous: only a hang should ever reach it.
constexpr int kHangMs = 30000;

// The cases every build runs, on Qt's event loop; nested in an operation, QTest's waiting
// loop stands for a modal one.
class QtUiThreadCasesTest : public testing::TestWithParam<ui_thread_cases::Case> {};

TEST_P(QtUiThreadCasesTest, Holds) {
    auto ui = std::make_unique<UiThread>();
    GetParam().run(
        *ui, [](const std::function<bool()>& done) { return QTest::qWaitFor(done, kHangMs); });
    // A wake-up still posted goes with the object.
    ui.reset();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Cases, QtUiThreadCasesTest, testing::ValuesIn(ui_thread_cases::all()),
                         ui_thread_cases::case_name);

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

}  // namespace
}  // namespace zerlith
