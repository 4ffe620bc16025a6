// 延时组合框 in the real window: which of the user's actions on it are a pick of the delay.
// Only a pick from its list is, or the arrow keys on the closed box, which pick the item
// next to the one shown; typing, Return, Tab, focus changes and the mouse wheel are not.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "shell/qt/main_window.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"

// Readable failure messages for the shown text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace zerlith {
namespace {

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

    QAbstractItemView* open_list() {
        delay->showPopup();
        QAbstractItemView* list = delay->view();
        return QTest::qWaitFor([&] { return list->isVisible(); }) ? list : nullptr;
    }
    void turn_wheel(int notches) {
        const QPointF centre = QRectF(delay->rect()).center();
        QWheelEvent wheel(centre, delay->mapToGlobal(centre), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(delay, &wheel);
    }
};

struct DelayCase {
    const char* name;
    Text shown;  // put into the edit field first, as start-up does
    std::function<void(Window&)> act;
    std::vector<Text> picks;
    QString shown_after;
};

void PrintTo(const DelayCase& c, std::ostream* out) {
    *out << c.name;
}

class DelayBoxActions : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayBoxActions, RaiseAPickOnlyForAPick) {
    const DelayCase& c = GetParam();
    Window w;
    ASSERT_TRUE(w.ready());
    w.window.view().set_control_text(Control::延时组合框, c.shown);
    c.act(w);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.picks, c.picks);
    EXPECT_EQ(w.delay->currentText(), c.shown_after);
}

const DelayCase kDelayCases[] = {
    {"focus in and out over an item's text",
     "3000",
     [](Window& w) {
         w.delay->setFocus(Qt::MouseFocusReason);
         w.domain_list->setFocus(Qt::MouseFocusReason);
     },
     {},
     "3000"},
    {"Return on an item's text",
     "3000",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Return);
     },
     {},
     "3000"},
    {"Tab away from an item's text",
     "3000",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Tab);
     },
     {},
     "3000"},
    {"typing is not completed to an item",
     "",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClicks(w.delay, "2");
         QTest::keyClick(w.delay, Qt::Key_Tab);
     },
     {},
     "2"},
    {"typing an item's text whole and Return",
     "",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClicks(w.delay, "5000");
         QTest::keyClick(w.delay, Qt::Key_Return);
         w.domain_list->setFocus();
     },
     {},
     "5000"},
    {"mouse wheel over the closed box", "3000", [](Window& w) { w.turn_wheel(1); }, {}, "3000"},
    {"mouse wheel with the focus in the box",
     "3000",
     [](Window& w) {
         w.delay->setFocus();
         w.turn_wheel(-2);
     },
     {},
     "3000"},
    {"click on an item of the open list",
     "3000",
     [](Window& w) {
         QAbstractItemView* list = w.open_list();
         ASSERT_NE(list, nullptr);
         const QModelIndex item = list->model()->index(6, 0);
         list->scrollTo(item);
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
     },
     {"7000"},
     "7000"},
    {"click on the item the field shows",
     "3000",
     [](Window& w) {
         QAbstractItemView* list = w.open_list();
         ASSERT_NE(list, nullptr);
         const QModelIndex item = list->model()->index(2, 0);
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
     },
     {"3000"},
     "3000"},
    {"keys in the open list, then Return",
     "",
     [](Window& w) {
         QAbstractItemView* list = w.open_list();
         ASSERT_NE(list, nullptr);
         list->setCurrentIndex(list->model()->index(0, 0));
         QTest::keyClick(list, Qt::Key_Down);
         QTest::keyClick(list, Qt::Key_Down);
         QTest::keyClick(list, Qt::Key_Return);
     },
     {"3000"},
     "3000"},
    {"the open list closed with Escape",
     "3000",
     [](Window& w) {
         QAbstractItemView* list = w.open_list();
         ASSERT_NE(list, nullptr);
         QTest::keyClick(list, Qt::Key_Down);
         QTest::keyClick(list, Qt::Key_Escape);
         w.domain_list->setFocus();
     },
     {},
     "3000"},
    {"Down on the closed box picks the next item",
     "3000",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Down);
     },
     {"4000"},
     "4000"},
    {"Up on the closed box picks the item before",
     "3000",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Up);
     },
     {"2000"},
     "2000"},
    {"Down twice picks twice",
     "1000",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Down);
         QTest::keyClick(w.delay, Qt::Key_Down);
     },
     {"2000", "3000"},
     "3000"},
    {"Down on the last item picks nothing",
     "10000",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Down);
     },
     {},
     "10000"},
    {"Up on the first item picks nothing",
     "1000",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Up);
     },
     {},
     "1000"},
    {"Down over a typed text picks the first item",
     "2500",
     [](Window& w) {
         w.delay->setFocus();
         QTest::keyClick(w.delay, Qt::Key_Down);
     },
     {"1000"},
     "1000"},
};

INSTANTIATE_TEST_SUITE_P(UserActions, DelayBoxActions, ::testing::ValuesIn(kDelayCases),
                         [](const ::testing::TestParamInfo<DelayCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

}  // namespace
}  // namespace zerlith
