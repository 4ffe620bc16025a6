// 延时组合框 in the real Qt window, played through the shared table of cases
// (delay_box_cases.h, delay_box_play.h), which the Win32 window's test plays too: this gives
// only how Qt presses the keys, turns the wheel and clicks.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <vector>

#include "delay_box_play.h"
#include "shell/qt/main_window.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"

namespace zerlith {
namespace {

using delay_box::Key;

// Qt's keys in the order of Key.
constexpr std::array<Qt::Key, delay_box::kKeyCount> kQtKeys = {
    Qt::Key_Up,     Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown,
    Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab};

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
    bool list_open() const { return visible_list() != nullptr; }
    void settle() { QCoreApplication::processEvents(); }

    QAbstractItemView* visible_list() const {
        QAbstractItemView* list = delay->view();
        return list->isVisible() ? list : nullptr;
    }
    QWidget* focus() const {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused : delay;
    }

    bool focus_box() {
        delay->setFocus(Qt::MouseFocusReason);
        return true;
    }
    bool focus_elsewhere() {
        domain_list->setFocus(Qt::MouseFocusReason);
        return true;
    }
    bool type(const char* text) {
        QTest::keyClicks(focus(), QString::fromLatin1(text));
        return true;
    }
    bool press(Key key) {
        QAbstractItemView* list = visible_list();
        QTest::keyClick(list != nullptr ? static_cast<QWidget*>(list) : focus(),
                        delay_box::toolkit_key(kQtKeys, key));
        return true;
    }
    bool turn_wheel(int notches) {
        const QPointF centre = QRectF(delay->rect()).center();
        QWheelEvent wheel(centre, delay->mapToGlobal(centre), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(delay, &wheel);
        return true;
    }
    bool open_list() {
        delay->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(delay, Qt::Key_F4);
        return QTest::qWaitFor([&] { return list_open(); });
    }
    bool click_item(int index) {
        QAbstractItemView* list = visible_list();
        if (list == nullptr)
            return false;
        const QModelIndex item = list->model()->index(index, 0);
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        return QTest::qWaitFor([&] { return !list_open(); });
    }
    bool click_elsewhere() {
        // Through the window, as the system delivers it: the open list takes it.
        const QPoint at = domain_list->mapTo(&window, domain_list->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        return QTest::qWaitFor([&] { return !list_open(); });
    }
};

ZERLITH_DELAY_BOX_TESTS(DelayBoxActions, Window);

}  // namespace
}  // namespace zerlith
