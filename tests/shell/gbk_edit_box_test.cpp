// The Qt edit box's content: the bytes kept through resizing, and one textChanged per change
// of the keys and menus it knows (the cases both builds share are gbk_edit_box_cases.h).
#include "shell/qt/gbk_edit_box.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string>

#include "gbk_edit_box_cases.h"

namespace zerlith {
namespace {

// For each shared byte case, the box is painted, then resized narrower and taller so its rows wrap
// differently, then painted again. The stored bytes must come back unchanged, so layout and
// painting never rewrite them.
TEST(GbkEditBoxContentTest, ShownBoxKeepsTheBytesThroughPaintingAndResizing) {
    for (const BytesCase& c : kBoxByteCases) {
        GbkEditBox box;
        box.resize(120, 80);
        box.show();
        box.set_text(c.bytes);
        box.viewport()->grab();
        box.resize(60, 200);
        box.viewport()->grab();
        EXPECT_EQ(box.text(), c.bytes) << c.name;
    }
}

// action runs on a box that already holds "hello"; changes is the number of textChanged signals it
// must raise.
struct SignalCase {
    const char* name;
    std::function<void(GbkEditBox&)> action;
    int changes;
};

TEST(GbkEditBoxSignalTest, RaisesTextChangedOncePerChange) {
    // set_text raises the signal even when it stores the same bytes, and an empty append still
    // raises one. A key that changes nothing, such as Backspace at 0 or Delete at 5 (the end of
    // "hello"), raises none. Typing, undo and redo raise one each, which gives 3.
    const SignalCase cases[] = {
        {"set_text", [](GbkEditBox& box) { box.set_text("x"); }, 1},
        {"set_text of the same bytes", [](GbkEditBox& box) { box.set_text(box.text()); }, 1},
        {"append", [](GbkEditBox& box) { box.append("line\r\n"); }, 1},
        {"append of nothing", [](GbkEditBox& box) { box.append(""); }, 1},
        {"three typed keys", [](GbkEditBox& box) { QTest::keyClicks(&box, "abc"); }, 3},
        {"Enter", [](GbkEditBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, 1},
        {"Backspace at the start",
         [](GbkEditBox& box) {
             box.set_selection(0, 0);
             QTest::keyClick(&box, Qt::Key_Backspace);
         },
         0},
        {"Delete at the end",
         [](GbkEditBox& box) {
             box.set_selection(5, 5);
             QTest::keyClick(&box, Qt::Key_Delete);
         },
         0},
        {"Delete in the middle",
         [](GbkEditBox& box) {
             box.set_selection(1, 1);
             QTest::keyClick(&box, Qt::Key_Delete);
         },
         1},
        {"select all, copy",
         [](GbkEditBox& box) {
             box.select_all();
             box.copy();
         },
         0},
        {"cut",
         [](GbkEditBox& box) {
             box.set_selection(0, 2);
             box.cut();
         },
         1},
        {"undo with nothing to undo", [](GbkEditBox& box) { box.undo(); }, 0},
        {"typing then undo then redo",
         [](GbkEditBox& box) {
             QTest::keyClicks(&box, "z");
             box.undo();
             box.redo();
         },
         3},
        {"caret moves",
         [](GbkEditBox& box) {
             QTest::keyClick(&box, Qt::Key_Left);
             QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
         },
         0},
    };
    for (const SignalCase& c : cases) {
        GbkEditBox box;
        box.set_text("hello");
        // The spy is made after the setup's set_text, so that signal is not counted.
        QSignalSpy changes(&box, &GbkEditBox::textChanged);
        c.action(box);
        EXPECT_EQ(changes.count(), c.changes) << c.name;
    }
}

// Building, showing and running pending events must raise no signal and leave the text empty.
TEST(GbkEditBoxSignalTest, BuildingTheBoxRaisesNothing) {
    int changes = 0;
    auto box = std::make_unique<GbkEditBox>();
    QObject::connect(box.get(), &GbkEditBox::textChanged, [&] { ++changes; });
    box->resize(100, 100);
    box->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(box->text().empty());
}

TEST(GbkEditBoxSignalTest, HandlerSeesTheNewTextAndMayChangeTheBoxAgain) {
    GbkEditBox box;
    std::vector<Text> seen;
    // The signal arrives after the new bytes are stored. The handler's append raises a second,
    // nested signal that sees "ab"; the comparison with "a" is what stops the recursion there.
    QObject::connect(&box, &GbkEditBox::textChanged, [&] {
        seen.push_back(box.text());
        if (box.text() == "a")
            box.append("b");
    });
    box.set_text("a");
    EXPECT_EQ(seen, (std::vector<Text>{"a", "ab"}));
    EXPECT_EQ(box.text(), "ab");
}

}  // namespace
}  // namespace zerlith
