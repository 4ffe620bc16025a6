/*
 * Tests QtViewOperations, which carries out a worker's operations on the user-interface thread,
 * against real Qt widgets registered in a ControlRegistry. Here the test's own thread is the
 * user-interface thread. It serves hand-overs while QTest::qWaitFor processes events, and
 * on_worker relies on that to run bodies on another thread. The handled map counts each box's
 * text-changed handler, so a test can tell how often a set or append raised it. It also shows
 * whether the handler had run before the call returned.
 */
#include "shell/qt/qt_view_operations.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "shell/qt/balloon_tooltip.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/single_line_edit_box.h"
#include "shell/qt/ui_thread.h"

namespace zerlith {
namespace {

// Limit for every wait on the user-interface thread, so a broken hand-over fails the test instead
// of hanging it.
constexpr int kHangMs = 30000;

struct WindowFixture : testing::Test {
    UiThread ui;
    QWidget window;
    // Each widget gets `window` as its parent, and Qt deletes children with their parent, so the
    // raw pointers need no deleting here.
    SingleLineEditBox* status = new SingleLineEditBox(&window);
    SingleLineEditBox* domain = new SingleLineEditBox(&window);
    GbkEditBox* report = new GbkEditBox(&window);
    GbkEditBox* pr_box = new GbkEditBox(&window);
    QComboBox* delay = new QComboBox(&window);
    BalloonTooltip tips;
    ControlRegistry controls;
    // Declared after ui, controls and tips so that they are built before view takes them and
    // destroyed after it.
    QtViewOperations view{ui, controls, tips};
    // Text-changed handlers run, per box, counted on the user-interface thread.
    std::map<Control, int> handled;

    WindowFixture() {
        controls.add(Control::状态框, status);
        controls.add(Control::域名编辑框, domain);
        controls.add(Control::多行编辑框, report);
        controls.add(Control::pr编辑框, pr_box);
        controls.add(Control::延时组合框, delay);
        delay->setEditable(true);
        // Ten items, "1000" to "10000"; index -1 then leaves the edit field empty until a test
        // sets it.
        for (int ms = 1000; ms <= 10000; ms += 1000)
            delay->addItem(QString::number(ms));
        delay->setCurrentIndex(-1);
        QObject::connect(status, &SingleLineEditBox::changed,
                         [this] { ++handled[Control::状态框]; });
        QObject::connect(domain, &SingleLineEditBox::changed,
                         [this] { ++handled[Control::域名编辑框]; });
        QObject::connect(report, &GbkEditBox::textChanged,
                         [this] { ++handled[Control::多行编辑框]; });
        QObject::connect(pr_box, &GbkEditBox::textChanged,
                         [this] { ++handled[Control::pr编辑框]; });
    }

    // Runs the body on a worker while the user-interface thread serves it.
    template <typename Body>
    void on_worker(Body body) {
        // Atomic because the worker writes it and qWaitFor reads it on this thread.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            body();
            done = true;
        });
        // qWaitFor keeps processing events while it polls, and that is what serves the worker's
        // hand-overs; without it the worker's operations would never run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kHangMs));
        worker.join();
    }
};

class EditBoxSetTest : public WindowFixture, public testing::WithParamInterface<Control> {};

TEST_P(EditBoxSetTest, EverySetRaisesTextChangedOnceHandledBeforeItReturns) {
    const Control box = GetParam();
    const Text text = system_text("单行域名被修改");
    view.set_control_text(box, text);
    EXPECT_EQ(handled[box], 1);
    // An unchanged text still raises the signal, so the count goes from 1 to 2.
    view.set_control_text(box, text);  // the same text again
    EXPECT_EQ(handled[box], 2);
    EXPECT_EQ(view.read_control_text(box), text);

    std::vector<int> seen_after_each_set;
    on_worker([&] {
        for (int i = 0; i < 3; ++i) {
            view.set_control_text(box, text);
            // Read on the worker right after each set, so 3, 4, 5 proves the handler ran on the
            // user-interface thread before set_control_text returned.
            seen_after_each_set.push_back(handled.at(box));
        }
        EXPECT_EQ(view.read_control_text(box), text);
    });
    EXPECT_EQ(seen_after_each_set, (std::vector<int>{3, 4, 5}));
}

TEST_P(EditBoxSetTest, AnAppendRaisesTextChangedOnceAndGoesAtTheEnd) {
    const Control box = GetParam();
    view.set_control_text(box, "ab");
    on_worker([&] { view.append_to_edit_box(box, system_text("甲\r\n")); });
    EXPECT_EQ(view.read_control_text(box), system_text("ab甲\r\n"));
    // One change from the set at the start and one from the append.
    EXPECT_EQ(handled[box], 2);
}

INSTANTIATE_TEST_SUITE_P(Boxes, EditBoxSetTest,
                         testing::Values(Control::状态框, Control::域名编辑框, Control::多行编辑框,
                                         Control::pr编辑框),
                         [](const testing::TestParamInfo<Control>& param) {
                             // Test names take only ASCII letters, digits and underscores, so the
                             // Chinese enumerators are named by their number.
                             return std::to_string(static_cast<int>(param.param));
                         });

TEST_F(WindowFixture, SettingTheComboBoxChangesOnlyItsEditFieldAndRaisesNoPick) {
    // activated is raised only for a pick, so a count of 0 shows that setting the text did not
    // look like the user choosing an item.
    QSignalSpy picks(delay, &QComboBox::activated);
    delay->setCurrentIndex(2);
    on_worker([&] { view.set_control_text(Control::延时组合框, "2500"); });
    EXPECT_EQ(delay->currentText(), QStringLiteral("2500"));
    // Setting "2500" only replaces the edit field's text; index 2 ("3000") stays selected and no
    // item is added.
    EXPECT_EQ(delay->currentIndex(), 2);
    EXPECT_EQ(delay->count(), 10);
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(view.read_control_text(Control::延时组合框), "2500");
}

TEST_F(WindowFixture, ControlsWithoutTextReadEmptyAndTakeNothing) {
    view.append_to_edit_box(Control::延时组合框, "x");
    EXPECT_EQ(view.read_control_text(Control::延时组合框), "");
    view.set_control_text(Control::标签, "x");
    EXPECT_EQ(view.read_control_text(Control::标签), "");
}

TEST_F(WindowFixture, WorkersAppendingAtOnceLoseNothingAndKeepTheirOrder) {
    constexpr int kWorkers = 4;
    constexpr int kLines = 60;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kLines; ++i) {
                view.append_to_edit_box(Control::多行编辑框,
                                        "w" + std::to_string(w) + " " + std::to_string(i) + "\r\n");
                view.set_control_text(Control::状态框, "line " + std::to_string(i));
            }
            ++finished;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == kWorkers; }, kHangMs));
    for (std::thread& worker : workers)
        worker.join();

    const Text all = view.read_control_text(Control::多行编辑框);
    std::vector<int> next(kWorkers, 0);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find("\r\n", start);
        ASSERT_NE(end, Text::npos);
        int w = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(all.substr(start, end - start).c_str(), "w%d %d", &w, &i), 2);
        ASSERT_GE(w, 0);
        ASSERT_LT(w, kWorkers);
        // Workers' lines may interleave in any way, but each worker's indices must appear as 0, 1,
        // 2, … with no gap or repeat.
        EXPECT_EQ(i, next[static_cast<std::size_t>(w)]);
        next[static_cast<std::size_t>(w)] = i + 1;
        ++lines;
        // Skips the two bytes of "\r\n".
        start = end + 2;
    }
    // 4 workers × 60 lines = 240 lines, and 240 handler runs for each box, one per call.
    EXPECT_EQ(lines, static_cast<std::size_t>(kWorkers * kLines));
    EXPECT_EQ(handled[Control::多行编辑框], kWorkers * kLines);
    EXPECT_EQ(handled[Control::状态框], kWorkers * kLines);
}

TEST_F(WindowFixture, TooltipsGoToTheRegisteredControls) {
    bool added = false;
    bool with_icon = true;
    bool unknown = true;
    on_worker([&] {
        added = view.add_tooltip(Control::pr编辑框, "tip", BalloonTooltip::kNoIcon);
        with_icon = view.add_tooltip(Control::pr编辑框, "tip", 1);
        unknown = view.add_tooltip(Control::标签, "tip", BalloonTooltip::kNoIcon);
    });
    EXPECT_TRUE(added);
    // A balloon with icon 1 is refused on this control, while the same tip without an icon is
    // taken.
    EXPECT_FALSE(with_icon);
    EXPECT_FALSE(unknown);
}

TEST_F(WindowFixture, AfterShutdownAWorkerStaysInItsOperation) {
    ui.close();
    // Shared so the flags outlive this test while the detached thread may still touch them.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    auto returned = std::make_shared<std::atomic<bool>>(false);
    // Parked for the rest of the process, as a run still going at exit would be.
    std::thread([this, reached, returned] {
        *reached = true;
        view.set_control_text(Control::状态框, "late");
        *returned = true;
    }).detach();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reached->load(); }, kHangMs));
    // Gives a wrongly returning operation time to come back before checking that it did not.
    QTest::qWait(50);
    EXPECT_FALSE(returned->load());
    EXPECT_EQ(status->text(), QString());
    EXPECT_EQ(handled[Control::状态框], 0);
}

}  // namespace
}  // namespace zerlith
