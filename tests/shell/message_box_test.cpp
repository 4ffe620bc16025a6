/*
 * Shows the Qt message box on real top-level windows and checks where its modality reaches. A box
 * asked for on the user-interface thread blocks only the window set with set_message_box_owner, or
 * the whole program when no owner is set or the owner has been deleted. It always answers 0,
 * however it is dismissed. Boxes asked for from workers have no parent and are not modal, and each
 * holds up only its own worker. Each UI-thread test queues a zero-delay timer that runs while
 * show_message_box is blocked: it waits for the box, inspects it and dismisses it, which lets the
 * call return. After ui.close(), a worker gets -1 and no box appears.
 */
#include "shell/qt/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "shell/qt/screen_text.h"
#include "shell/qt/ui_thread.h"

namespace zerlith {
namespace {

// Upper bound, in milliseconds, for waiting on a box to appear or an answer to arrive.
constexpr int kHangMs = 30000;

// Only visible top-level QMessageBox widgets count, so boxes already hidden but not yet deleted
// are ignored.
std::vector<QMessageBox*> visible_boxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

// A window standing in for the main window: counts the clicks that reach its button.
struct MainWindowStandIn {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("b"), &window);
    int clicks = 0;

    MainWindowStandIn() {
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A click given to the window as the window system would, where modal blocking applies.
    bool click_gets_through() {
        const int before = clicks;
        // The click goes to the QWindow, not the widget, so it passes through Qt's window-system
        // event path where modal blocking is applied. The point is the button's centre in window
        // coordinates.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&window, button->rect().center()));
        QCoreApplication::processEvents();
        return clicks == before + 1;
    }
};

struct Dismissal {
    const char* name;
    std::function<void(QMessageBox*)> dismiss;
};

class MessageBoxFromUiThreadTest : public testing::TestWithParam<Dismissal> {};

TEST_P(MessageBoxFromUiThreadTest, IsModalToItsOwnerAloneAndGivesZero) {
    UiThread ui;
    MainWindowStandIn main_window;
    MainWindowStandIn other_window;  // as the box of a run is
    // Cleared again once the box is answered, so later tests start with no owner.
    set_message_box_owner(&main_window.window);
    const Text text = system_text("复制成功！");
    const Text title = system_text("复制成功提示 ");

    bool looked = false;
    bool main_window_blocked = false;
    // Starts as true, so the check fails if the callback never gets as far as testing the other
    // window.
    bool other_window_blocked = true;
    QString shown_text;
    QString shown_title;
    // Starts as Information, so NoIcon can only come from the box itself.
    QMessageBox::Icon icon = QMessageBox::Information;
    qsizetype buttons = 0;
    QWidget* owner = nullptr;
    // show_message_box blocks until the box is dismissed. This callback therefore runs inside the
    // events processed during that call and is the only thing that closes the box.
    QTimer::singleShot(0, [&] {
        // If no box shows up in time, looked stays false and the assertion below fails.
        if (!QTest::qWaitFor([] { return !visible_boxes().empty(); }, kHangMs))
            return;
        QMessageBox* box = visible_boxes().front();
        looked = true;
        shown_text = box->text();
        shown_title = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons().size();
        owner = box->parentWidget();
        main_window_blocked = !main_window.click_gets_through();
        other_window_blocked = !other_window.click_gets_through();
        GetParam().dismiss(box);
    });
    EXPECT_EQ(show_message_box(ui, text, 0, title), 0);
    set_message_box_owner(nullptr);

    ASSERT_TRUE(looked);
    EXPECT_EQ(shown_text, gbk_to_screen(text));
    EXPECT_EQ(shown_title, gbk_to_screen(title));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(owner, &main_window.window);
    EXPECT_TRUE(main_window_blocked);
    EXPECT_FALSE(other_window_blocked);
    // Once the box is gone, the main window takes clicks again.
    EXPECT_TRUE(main_window.click_gets_through()) << "the main window is usable again";
}

TEST(MessageBoxFromUiThreadWithoutOwnerTest, IsModalToTheWholeProgram) {
    UiThread ui;
    MainWindowStandIn window;
    bool looked = false;
    bool blocked = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return !visible_boxes().empty(); }, kHangMs))
            return;
        QMessageBox* box = visible_boxes().front();
        looked = true;
        // With no owner set, the box has no parent and still blocks the window, so it is modal to
        // the program as a whole.
        blocked = !window.click_gets_through() && box->parentWidget() == nullptr;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(show_message_box(ui, "text", 0, "title"), 0);
    ASSERT_TRUE(looked);
    EXPECT_TRUE(blocked);
}

// The owner is deleted before any box is asked for.
TEST(MessageBoxOwnerTest, IsForgottenWhenItsWindowGoes) {
    UiThread ui;
    QWidget unrelated;
    auto* gone = new QWidget;
    set_message_box_owner(gone);
    delete gone;
    // Starts as an unrelated widget, so nullptr proves the box's parent was actually read.
    QWidget* owner = &unrelated;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return !visible_boxes().empty(); }, kHangMs))
            return;
        QMessageBox* box = visible_boxes().front();
        owner = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(show_message_box(ui, "text", 0, "title"), 0);
    // The box comes up without a parent instead of using the deleted widget.
    EXPECT_EQ(owner, nullptr);
}

// Button, Escape and closing the box each end the call with the answer 0.
INSTANTIATE_TEST_SUITE_P(
    Dismissals, MessageBoxFromUiThreadTest,
    testing::Values(Dismissal{"OkButton",
                              [](QMessageBox* box) {
                                  QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
                              }},
                    Dismissal{"EscapeKey",
                              [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
                    Dismissal{"CloseButton", [](QMessageBox* box) { box->close(); }}),
    [](const testing::TestParamInfo<Dismissal>& param) { return std::string(param.param.name); });

TEST(MessageBoxFromWorkerTest, HoldsUpOnlyItsWorkerAndSeveralCanBeUpAtOnce) {
    UiThread ui;
    MainWindowStandIn main_window;
    const Text titles[] = {system_text("一"), system_text("二")};
    // -2 marks a worker that has not returned yet.
    std::atomic<int> answers[] = {-2, -2};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back(
            [&, i] { answers[i] = show_message_box(ui, system_text("正文"), 0, titles[i]); });

    // qWaitFor processes events on this thread while it waits, which is what lets both workers'
    // boxes be shown.
    ASSERT_TRUE(QTest::qWaitFor([] { return visible_boxes().size() == 2; }, kHangMs));
    // No modal widget is active and the main window still takes clicks, so neither worker box
    // blocks the program.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main_window.click_gets_through());
    for (QMessageBox* box : visible_boxes()) {
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_FALSE(box->isModal());
    }

    // Dismissing the first worker's box frees that worker only.
    auto box_titled = [](const Text& title) -> QMessageBox* {
        for (QMessageBox* box : visible_boxes())
            if (box->windowTitle() == gbk_to_screen(title))
                return box;
        return nullptr;
    };
    QMessageBox* first = box_titled(titles[0]);
    ASSERT_NE(first, nullptr);
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers[0] == 0; }, kHangMs));
    // Gives the second worker a chance to return wrongly before checking it is still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers[1], -2);
    ASSERT_EQ(visible_boxes().size(), 1u);

    QMessageBox* second = box_titled(titles[1]);
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->buttons().front(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers[1] == 0; }, kHangMs));
    for (std::thread& worker : workers)
        worker.join();
}

TEST(MessageBoxFromWorkerTest, AfterTheHandOverIsClosedNothingIsShown) {
    UiThread ui;
    // The hand-over is closed before the worker asks for its box.
    ui.close();
    int answer = -2;
    std::thread worker([&] { answer = show_message_box(ui, "x", 0, "y"); });
    worker.join();
    // Processes anything the worker may have posted, so a box queued for showing would be visible
    // by the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(visible_boxes().empty());
}

}  // namespace
}  // namespace zerlith
