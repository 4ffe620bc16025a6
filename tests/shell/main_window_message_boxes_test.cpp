// The message boxes of the real window, shown for real: the copy message holds up the main
// window only, so the rejection message of a run can still be dismissed while it is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <thread>

#include "runs/single_domain_run.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/main_window.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"

namespace zerlith {
namespace {

constexpr int kHangMs = 30000;

// Only visible top-level message boxes count, so a closed box that still exists is not found. The
// title must match exactly, trailing space included.
QMessageBox* visible_box_titled(const char* utf8_title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() &&
            box->windowTitle() == QString::fromUtf8(utf8_title))
            return box;
    }
    return nullptr;
}

// A click as the window system gives it, where the blocking of modal boxes applies.
void click_through_window_system(QWidget* widget) {
    // The click goes to the top-level window's handle, at the widget's centre mapped into that
    // window, so Qt's modal blocking decides who receives it. processEvents lets the resulting
    // signals run before the caller checks them.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(window, widget->rect().center()));
    QCoreApplication::processEvents();
}

struct MessageBoxesOfTheWindow : ::testing::Test {
    UiThread ui;
    MainWindow window{ui};
    std::thread run;

    MessageBoxesOfTheWindow() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A domain this short makes single_domain_run bring up the 域名不对 box that the tests wait
        // for.
        window.view().set_control_text(Control::域名编辑框, "abc");  // too short: refused
    }
    // Visible boxes are closed before the run thread is joined, and the join comes before
    // ui.close().
    ~MessageBoxesOfTheWindow() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                box->close();
        if (run.joinable())
            run.join();
        ui.close();
    }

    void start_run() {
        // The run goes on its own thread, so this thread stays free to show the boxes and dismiss
        // them.
        run = std::thread([this] { single_domain_run(window.view()); });
    }
    QMessageBox* wait_for_rejection() {
        QMessageBox* box = nullptr;
        if (!QTest::qWaitFor([&] { return (box = visible_box_titled("域名不对")) != nullptr; },
                             kHangMs))
            return nullptr;
        return box;
    }
    void double_click_pr_box() {
        auto* pr_box = window.findChild<GbkEditBox*>(QStringLiteral("pr编辑框"));
        // The double click brings up the copy box. The callback queued by
        // look_while_copy_box_is_up runs inside that box's loop and closes the box.
        QTest::mouseDClick(pr_box->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    }
};

struct WhileCopyBoxIsUp {
    // The queued callback fills these flags in; a flag stays false if the callback stopped at an
    // earlier step.
    bool copy_box_seen = false;
    bool main_window_blocked = false;
    bool rejection_seen = false;
    bool rejection_dismissed = false;
};

// Looks at the boxes from inside the copy message box's own loop, then dismisses it.
void look_while_copy_box_is_up(MessageBoxesOfTheWindow& test, bool run_starts_now,
                               WhileCopyBoxIsUp& seen) {
    // A zero-delay single shot runs only once an event loop turns, here the copy box's loop
    // started by the double click. test and seen are captured by reference.
    QTimer::singleShot(0, [&test, run_starts_now, &seen] {
        QMessageBox* copy_box = nullptr;
        if (!QTest::qWaitFor([&] { return (copy_box = visible_box_titled("复制成功提示 ")); },
                             kHangMs))
            return;
        seen.copy_box_seen = true;

        auto* batch_button = test.window.findChild<QPushButton*>(QStringLiteral("多行按钮"));
        int clicks = 0;
        const auto counter =
            QObject::connect(batch_button, &QPushButton::clicked, [&clicks] { ++clicks; });
        click_through_window_system(batch_button);
        QObject::disconnect(counter);
        seen.main_window_blocked = clicks == 0;

        // In the second case the run starts only now, so its rejection appears while the copy box
        // is already up.
        if (run_starts_now)
            test.start_run();
        if (QMessageBox* rejection = test.wait_for_rejection()) {
            seen.rejection_seen = true;
            // The rejection is dismissed before the copy box, so it was reachable while the copy
            // box held up the main window.
            click_through_window_system(rejection->buttons().front());
            seen.rejection_dismissed = visible_box_titled("域名不对") == nullptr;
        }
        click_through_window_system(copy_box->buttons().front());
    });
}

struct RunCase {
    const char* name;
    bool run_starts_while_copy_box_is_up;
};

class ARunsRejection : public MessageBoxesOfTheWindow,
                       public ::testing::WithParamInterface<RunCase> {};

TEST_P(ARunsRejection, CanBeDismissedWhileTheCopyBoxHoldsUpTheMainWindow) {
    const bool run_starts_now = GetParam().run_starts_while_copy_box_is_up;
    // In the first case the rejection is already up before the copy box opens.
    if (!run_starts_now) {
        start_run();
        ASSERT_NE(wait_for_rejection(), nullptr);
    }
    WhileCopyBoxIsUp seen;
    look_while_copy_box_is_up(*this, run_starts_now, seen);
    double_click_pr_box();

    ASSERT_TRUE(seen.copy_box_seen);
    EXPECT_TRUE(seen.main_window_blocked);
    ASSERT_TRUE(seen.rejection_seen);
    EXPECT_TRUE(seen.rejection_dismissed);
    EXPECT_EQ(visible_box_titled("复制成功提示 "), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Runs, ARunsRejection,
                         ::testing::Values(RunCase{"ShownBeforeTheCopyBox", false},
                                           RunCase{"ShownWhileTheCopyBoxIsUp", true}),
                         [](const ::testing::TestParamInfo<RunCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zerlith
