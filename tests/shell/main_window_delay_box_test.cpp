// 延时组合框 in the real Qt window, driven through the steps of the shared table of cases
// (delay_box_cases.h), which the Win32 window's test runs too.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <ostream>
#include <string>
#include <vector>

#include "delay_box_cases.h"
#include "shell/qt/main_window.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"

namespace zerlith {
namespace {

using delay_box::DelayCase;
using delay_box::Do;
using delay_box::Key;
using delay_box::Step;

Qt::Key qt_key(Key key) {
    switch (key) {
        case Key::Up:
            return Qt::Key_Up;
        case Key::Down:
            return Qt::Key_Down;
        case Key::PageUp:
            return Qt::Key_PageUp;
        case Key::PageDown:
            return Qt::Key_PageDown;
        case Key::Return:
            return Qt::Key_Return;
        case Key::Escape:
            return Qt::Key_Escape;
        case Key::Tab:
            return Qt::Key_Tab;
    }
    return Qt::Key_unknown;
}

struct Window {
    UiThread ui;
    MainWindow window{ui};
    QComboBox* delay = window.findChild<QComboBox*>(QStringLiteral("延时组合框"));
    QWidget* domain_list = window.findChild<QWidget*>(QStringLiteral("多行域名编辑框"));
    // The text of the box each time a pick was raised, read as the handler reads it.
    std::vector<Text> picks;

    Window() {
        QObject::connect(&window, &MainWindow::delayPicked, [this] {
            picks.push_back(window.view().read_control_text(Control::延时组合框));
        });
        window.show();
        window.activateWindow();
    }
    bool ready() { return delay != nullptr && QTest::qWaitForWindowActive(&window); }
    void set_shown(const Text& text) { window.view().set_control_text(Control::延时组合框, text); }
    Text shown() const { return delay->currentText().toStdString(); }
    bool list_open() const { return open_list() != nullptr; }
    bool perform(const Step& step) {
        const bool done = act(step);
        QCoreApplication::processEvents();
        return done;
    }

    QAbstractItemView* open_list() const {
        QAbstractItemView* list = delay->view();
        return list->isVisible() ? list : nullptr;
    }
    QWidget* focus() const {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused : delay;
    }
    void turn_wheel(int notches) {
        const QPointF centre = QRectF(delay->rect()).center();
        QWheelEvent wheel(centre, delay->mapToGlobal(centre), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(delay, &wheel);
    }

    bool act(const Step& step) {
        switch (step.what) {
            case Do::FocusBox:
                delay->setFocus(Qt::MouseFocusReason);
                return true;
            case Do::FocusElsewhere:
                domain_list->setFocus(Qt::MouseFocusReason);
                return true;
            case Do::Type:
                QTest::keyClicks(focus(), QString::fromLatin1(step.text));
                return true;
            case Do::Press:
                if (QAbstractItemView* list = open_list())
                    QTest::keyClick(list, qt_key(step.key));
                else
                    QTest::keyClick(focus(), qt_key(step.key));
                return true;
            case Do::Wheel:
                turn_wheel(step.number);
                return true;
            case Do::OpenList:
                delay->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(delay, Qt::Key_F4);
                return QTest::qWaitFor([&] { return open_list() != nullptr; });
            case Do::ClickItem: {
                QAbstractItemView* list = open_list();
                if (list == nullptr)
                    return false;
                const QModelIndex item = list->model()->index(step.number, 0);
                list->scrollTo(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(item).center());
                return QTest::qWaitFor([&] { return open_list() == nullptr; });
            }
            case Do::ClickElsewhere: {
                // Through the window, as the system delivers it: the open list takes it.
                const QPoint at = domain_list->mapTo(&window, domain_list->rect().center());
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
                return QTest::qWaitFor([&] { return open_list() == nullptr; });
            }
        }
        return false;
    }
};

class DelayBoxActions : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayBoxActions, RaiseAPickOnlyForAPick) {
    Window w;
    ASSERT_TRUE(w.ready());
    delay_box::play(w, GetParam());
}

INSTANTIATE_TEST_SUITE_P(UserActions, DelayBoxActions,
                         ::testing::ValuesIn(delay_box::delay_cases()), delay_box::case_name);

}  // namespace
}  // namespace zerlith
