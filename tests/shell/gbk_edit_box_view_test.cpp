// What the edit box shows: wrapped rows, scrolling, the end in view after an append, the
// selection only while focused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <string>

#include "shell/qt/gbk_edit_box.h"

namespace zerlith {
namespace {

Text numbered_lines(int count) {
    Text text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Grabs the painted viewport and looks for a pixel exactly equal to the colour; only exact matches
// count, so antialiased edges do not.
bool shows_colour(GbkEditBox& box, QColor colour) {
    const QImage image = box.viewport()->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Lets the event loop run until `done` holds, five seconds at most.
template <typename Condition>
bool wait_until(Condition done) {
    // Polls every 5 ms while letting events run, and checks once more at the end so a condition
    // met right at the timeout still counts.
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QTest::qWait(5);
    return done();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint go on to the widget; the filter only counts.
        return false;
    }
};

// Shows the box, activates it, gives it focus, and processes events so the focus change is
// delivered before anything is painted.
void focus(GbkEditBox& box) {
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    QCoreApplication::processEvents();
}

// At 120 pixels wide the long line wraps, so Down from 0 stays inside the same line and End stops
// at the end of the first row. At 2000 pixels the line fits on one row, and Down goes to
// line.size() + 2, the start of "next" after the CR LF.
TEST(GbkEditBoxViewTest, LongLinesWrapAtTheBoxWidth) {
    GbkEditBox box;
    box.resize(120, 200);
    box.show();
    const Text line = "one two three four five six seven eight nine ten eleven twelve";
    box.set_text(line + "\r\nnext");
    box.set_selection(0, 0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_GT(box.caret_position(), 0u);
    EXPECT_LT(box.caret_position(), line.size());  // the next row of the same line
    box.set_selection(0, 0);
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_LT(box.caret_position(), line.size());

    box.resize(2000, 200);  // wide enough: one row, so Down goes to the next line
    box.set_selection(0, 0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.caret_position(), line.size() + 2);
}

TEST(GbkEditBoxViewTest, NeverScrollsSideways) {
    GbkEditBox box;
    // Sideways scrolling is switched off, and the vertical bar is always shown.
    EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(GbkEditBoxViewTest, AppendPutsTheCaretAfterTheBytesAndTheEndInView) {
    GbkEditBox box;
    box.resize(150, 100);
    box.show();
    box.set_text(numbered_lines(50));
    // With 50 lines in a box 100 pixels tall, the end starts out of view.
    box.set_selection(3, 10);  // a selection near the top, the top in view
    EXPECT_EQ(box.first_visible_line(), 0u);
    EXPECT_FALSE(box.is_end_visible());

    box.append("last line");
    EXPECT_EQ(box.text(), numbered_lines(50) + "last line");
    // The append replaces the selection with a bare caret at the new end, and scrolls so the end
    // is in view.
    EXPECT_EQ(box.caret_position(), box.text().size());
    EXPECT_EQ(box.anchor_position(), box.text().size());
    EXPECT_TRUE(box.is_end_visible());
    EXPECT_GT(box.first_visible_line(), 40u);
    // The scroll bar follows at the next frame.
    QScrollBar* bar = box.verticalScrollBar();
    EXPECT_TRUE(wait_until([&] { return bar->value() == bar->maximum(); }));
    // The scroll bar's value counts lines, so once it catches up it equals the first visible line.
    EXPECT_EQ(bar->value(), static_cast<int>(box.first_visible_line()));
}

// A run appends from its worker, each append an event of its own on the user-interface
// thread. However fast they come, the box is painted at most once a frame, and the last
// appended line is on screen at the end.
TEST(GbkEditBoxViewTest, AStreamOfAppendsIsPaintedAtMostOnceAFrame) {
    GbkEditBox box;
    box.resize(200, 100);
    box.show();
    box.set_text(numbered_lines(20));
    QCoreApplication::processEvents();
    // Installed after the initial processEvents, so the paints caused by showing the box are not
    // counted.
    const PaintCounter counter(box.viewport());
    QElapsedTimer elapsed;
    elapsed.start();
    constexpr int kAppends = 300;
    for (int i = 0; i < kAppends; ++i) {
        box.append(" PR：" + std::to_string(i) + "\r\n");
        QCoreApplication::processEvents();
    }
    // About one frame per 16 ms: after 100 ms this gives 7 frames, so at most 8 paints are allowed
    // for 300 appends.
    const qint64 frames = elapsed.elapsed() / 16 + 1;
    EXPECT_LE(counter.paints, frames + 1) << "over " << elapsed.elapsed() << " ms";
    EXPECT_TRUE(box.is_end_visible());
    // The paint count may still be zero right after the loop, so this waits for a paint to come.
    EXPECT_TRUE(wait_until([&] { return counter.paints > 0; }));
    QScrollBar* bar = box.verticalScrollBar();
    EXPECT_TRUE(wait_until([&] { return bar->value() == bar->maximum(); }));
}

TEST(GbkEditBoxViewTest, AppendKeepsTheEndInViewWhenTheLastLineWraps) {
    GbkEditBox box;
    box.resize(100, 100);
    box.show();
    box.set_text(numbered_lines(30));
    box.append("a long report line that wraps over several rows of this narrow box");
    EXPECT_TRUE(box.is_end_visible());
}

TEST(GbkEditBoxViewTest, ScrollBarWheelAndCaretMoveTheView) {
    GbkEditBox box;
    box.resize(150, 100);
    box.show();
    box.set_text(numbered_lines(100));
    QScrollBar* bar = box.verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GT(bar->maximum(), 80);

    bar->setValue(20);
    EXPECT_EQ(box.first_visible_line(), 20u);

    const QPoint centre = box.viewport()->rect().center();
    QWheelEvent wheel_down(centre, box.viewport()->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.viewport(), &wheel_down);
    EXPECT_EQ(box.first_visible_line(),
              20u + static_cast<unsigned>(QApplication::wheelScrollLines()));
    EXPECT_EQ(bar->value(), static_cast<int>(box.first_visible_line()));

    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(box.is_end_visible());
    QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(box.first_visible_line(), 0u);

    bar->setValue(bar->maximum());
    EXPECT_TRUE(box.is_end_visible());
}

TEST(GbkEditBoxViewTest, ContentThatFitsDoesNotScroll) {
    GbkEditBox box;
    box.resize(200, 200);
    box.show();
    box.set_text("a\r\nb");
    // Two lines fit in 200 pixels, so there is nothing to scroll and the maximum is 0.
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
    box.append("\r\nc");
    EXPECT_EQ(box.first_visible_line(), 0u);
}

// Two boxes share one window so that focus can move away from the first. Its highlight colour is
// painted only while it has focus, and the selection itself survives losing focus.
TEST(GbkEditBoxViewTest, SelectionIsShownOnlyWhileTheBoxHasTheFocus) {
    QWidget window;
    auto* box = new GbkEditBox(&window);
    auto* other = new GbkEditBox(&window);
    box->setGeometry(0, 0, 200, 100);
    other->setGeometry(0, 100, 200, 100);
    box->set_text("selected text");
    box->select_all();
    window.show();
    QApplication::setActiveWindow(&window);
    const QColor highlight = box->palette().color(QPalette::Highlight);

    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_TRUE(shows_colour(*box, highlight));

    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shows_colour(*box, highlight));
    EXPECT_EQ(box->selected_text(), "selected text");  // hidden, not lost
}

TEST(GbkEditBoxViewTest, PaintsBlackTextOnWhite) {
    GbkEditBox box;
    box.resize(200, 100);
    // Includes an invalid byte and a pair, which must paint in black on the white background like
    // the rest.
    box.set_text("\x80 invalid \xD6\xD0 XXXX");
    focus(box);
    EXPECT_TRUE(shows_colour(box, Qt::white));
    EXPECT_TRUE(shows_colour(box, Qt::black));
}

TEST(GbkEditBoxViewTest, UsesTheFontSetOnIt) {
    GbkEditBox box;
    box.resize(300, 200);
    box.set_text("abc\r\nxyz");
    QFont big = box.font();
    big.setPixelSize(40);
    // The font is set before showing, and rows must follow its line spacing: a click halfway down
    // the second big row lands at 5, the start of "xyz".
    box.setFont(big);
    box.show();
    const int row = QFontMetrics(big).lineSpacing();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(0, 1 + row + row / 2));
    EXPECT_EQ(box.caret_position(), 5u);  // the second row of the big font
}

}  // namespace
}  // namespace zerlith
