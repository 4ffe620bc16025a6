/*
 * Checks that the single-line edit box raises its changed signal exactly once for each user edit
 * and each set or append of GBK text, and never for a plain setText. It also checks that keyboard
 * input and pasted clipboard text keep only characters that have a GBK form. Typed characters
 * without one are dropped, and pasted ones become '?'. One table of edits, each with an uncounted
 * preparation step, runs through a single test. A table of clipboard contents is pasted both by
 * Ctrl+V and through the box's own context menu, and each paste must undo as one step.
 */
#include "shell/qt/single_line_edit_box.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "lookups/gbk_conversion.h"
#include "shell/qt/screen_text.h"

namespace zerlith {
namespace {

using Step = std::function<void(SingleLineEditBox&)>;

// Types 'c' as a real key click, so it goes through the box's input path and leaves an undo step.
// The Undo row depends on that step.
void type_c(SingleLineEditBox& box) {
    QTest::keyClick(&box, Qt::Key_C);
}
// A preparation step for rows that need no setup.
void nothing(SingleLineEditBox&) {}

// One row of the edit table. The box starts as "ab" and the clipboard holds 甲. `edit` is the only
// step whose changed signals are counted, and `after` is the text expected once it has run.
struct UserEdit {
    const char* name;
    Step before;  // not counted
    Step edit;
    QString after;
};

class SingleLineUserEditTest : public testing::TestWithParam<UserEdit> {};

TEST_P(SingleLineUserEditTest, RaisesTextChangedOnce) {
    SingleLineEditBox box;
    box.setText(QStringLiteral("ab"));
    box.show();
    // The clipboard is set for every row so that the Paste row has one known character to insert,
    // which gives "ab甲".
    QGuiApplication::clipboard()->setText(QStringLiteral(u"甲"));
    GetParam().before(box);
    // The spy is created after before() runs, so a preparation that edits the text adds nothing to
    // the count. In the Undo row, type_c makes "abc" uncounted, and the one counted Ctrl+Z brings
    // back "ab".
    QSignalSpy changes(&box, &SingleLineEditBox::changed);
    GetParam().edit(box);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(box.text(), GetParam().after);
}

// Each instance is named after its row, for example
// Edits/SingleLineUserEditTest.RaisesTextChangedOnce/Cut, where select-all followed by Ctrl+X
// leaves an empty text.
INSTANTIATE_TEST_SUITE_P(
    Edits, SingleLineUserEditTest,
    testing::Values(
        UserEdit{"Typing", nothing, type_c, QStringLiteral("abc")},
        UserEdit{"Backspace", nothing,
                 [](SingleLineEditBox& b) { QTest::keyClick(&b, Qt::Key_Backspace); },
                 QStringLiteral("a")},
        UserEdit{"Paste", nothing,
                 [](SingleLineEditBox& b) { QTest::keyClick(&b, Qt::Key_V, Qt::ControlModifier); },
                 QStringLiteral(u"ab甲")},
        UserEdit{"Cut", [](SingleLineEditBox& b) { b.selectAll(); },
                 [](SingleLineEditBox& b) { QTest::keyClick(&b, Qt::Key_X, Qt::ControlModifier); },
                 QString()},
        UserEdit{"Undo", type_c,
                 [](SingleLineEditBox& b) { QTest::keyClick(&b, Qt::Key_Z, Qt::ControlModifier); },
                 QStringLiteral("ab")}),
    [](const testing::TestParamInfo<UserEdit>& param) { return std::string(param.param.name); });

// setText, unlike set_gbk_text, must raise nothing, so filling the box before it is used leaves
// the count at zero.
TEST(SingleLineEditBoxTest, BuildingTheBoxAndItsInitialTextRaiseNothing) {
    SingleLineEditBox box;
    QSignalSpy changes(&box, &SingleLineEditBox::changed);
    box.setText(QStringLiteral("www.example.org"));
    EXPECT_EQ(changes.count(), 0);
}

// Setting the same text three times gives counts of 1, 2 and 3, because no check skips an
// unchanged text. The GBK form also reads back unchanged each time.
TEST(SingleLineEditBoxTest, EverySetRaisesTextChangedOnceEvenForTheSameText) {
    SingleLineEditBox box;
    QSignalSpy changes(&box, &SingleLineEditBox::changed);
    const Text status = system_text("单行域名被修改");
    for (int i = 1; i <= 3; ++i) {
        box.set_gbk_text(status);
        EXPECT_EQ(changes.count(), i);
        EXPECT_EQ(box.gbk_text(), status);
    }
}

// The caret is placed at 1 in "abc", but after appending 甲乙 it is at 5, the length of the shown
// text. The append raises one change.
TEST(SingleLineEditBoxTest, AppendPutsTheTextAtTheEndWithTheCaretAfterIt) {
    SingleLineEditBox box;
    box.setText(QStringLiteral("abc"));
    box.setCursorPosition(1);
    QSignalSpy changes(&box, &SingleLineEditBox::changed);
    box.append_gbk_text(system_text("甲乙"));
    EXPECT_EQ(box.gbk_text(), system_text("abc甲乙"));
    EXPECT_EQ(box.cursorPosition(), box.text().size());
    EXPECT_EQ(changes.count(), 1);
}

// Typing 'a' is one change. The key event carrying U+1F600, a character outside the BMP with no
// GBK form, is dropped entirely rather than turned into '?', so the text stays "a" and the count
// stays at 1.
TEST(SingleLineEditBoxTest, TextWithoutAGbkFormIsNotTakenFromTheKeyboard) {
    SingleLineEditBox box;
    box.show();
    QSignalSpy changes(&box, &SingleLineEditBox::changed);
    QTest::keyClick(&box, Qt::Key_A);
    QKeyEvent no_gbk_form(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                          QStringLiteral(u"\U0001F600"));
    QCoreApplication::sendEvent(&box, &no_gbk_form);
    EXPECT_EQ(box.text(), QStringLiteral("a"));
    EXPECT_EQ(changes.count(), 1);
}

// shown_after is the text after the paste into "abc". Each character without a GBK form becomes
// one '?'.
struct LinePasteCase {
    const char* name;
    QString clipboard;
    QString shown_after;  // after "ab" and a typed "c"
};

// The surrogate pair in x😀y counts as one character, so the result is abcx?y. U+0E01 becomes '?'
// while 中 is kept, and a lone high surrogate also gives one '?'.
const LinePasteCase kLinePasteCases[] = {
    {"gbk text", QStringLiteral(u"甲乙"), QStringLiteral(u"abc甲乙")},
    {"outside the BMP", QStringLiteral(u"x\U0001F600y"), QStringLiteral("abcx?y")},
    {"no GBK form in the BMP", QStringLiteral(u"\u0E01\u4E2D"), QStringLiteral(u"abc?中")},
    {"lone surrogate", QString(QChar(0xD800)), QStringLiteral("abc?")},
};

using PasteAction = std::function<void(SingleLineEditBox&)>;

void paste_with_keys(SingleLineEditBox& box) {
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
}

// The box's own context menu, opened as a right click opens it, and its paste entry chosen.
void paste_from_context_menu(SingleLineEditBox& box) {
    // The menu is opened by the sendEvent below, so choosing Paste has to be queued first. The
    // timer runs from the next event loop that processes events, waits for the popup, and triggers
    // each entry whose text starts with &Paste.
    QTimer::singleShot(0, [] {
        QMenu* menu = nullptr;
        // If no popup appears before qWaitFor's default timeout, nothing is triggered, and the
        // paste test then fails on its text check.
        if (!QTest::qWaitFor(
                [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
            return;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("&Paste")))
                action->trigger();
        // The menu is closed explicitly so that it does not stay open even if triggering the entry
        // did not close it.
        menu->close();
    });
    // Position (5, 5) inside the box, with its matching global point, as a right mouse click would
    // report it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&box, &event);
    // Waits until no popup remains, so the next clipboard case does not start with a menu still
    // open.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

struct PasteWay {
    const char* name;
    PasteAction paste;
};

class SingleLinePasteTest : public testing::TestWithParam<PasteWay> {};

// As in a Windows box that takes the clipboard as ANSI text: a character without a GBK form
// becomes '?'; the paste is one change and one undo step of its own.
TEST_P(SingleLinePasteTest, TakesEveryCharacterAsGbkOrAQuestionMark) {
    // Each case uses a fresh box. The typed 'c' forms its own undo step, so the Ctrl+Z after the
    // paste must remove only the pasted text and return to "abc", not to "ab".
    for (const LinePasteCase& c : kLinePasteCases) {
        SingleLineEditBox box;
        box.setText(QStringLiteral("ab"));
        box.show();
        type_c(box);
        QGuiApplication::clipboard()->setText(c.clipboard);
        QSignalSpy changes(&box, &SingleLineEditBox::changed);
        GetParam().paste(box);
        EXPECT_EQ(box.text(), c.shown_after) << c.name;
        EXPECT_EQ(changes.count(), 1) << c.name;
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box.text(), QStringLiteral("abc")) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SingleLinePasteTest,
                         testing::Values(PasteWay{"Keys", paste_with_keys},
                                         PasteWay{"ContextMenu", paste_from_context_menu}),
                         [](const testing::TestParamInfo<PasteWay>& param) {
                             return std::string(param.param.name);
                         });

TEST(SingleLineEditBoxTest, ContextMenuOffersTheUsualEntries) {
    SingleLineEditBox box;
    box.setText(QStringLiteral("abc"));
    const auto enabled_entries = [&] {
        QStringList names;
        // Each call builds a new menu from the box's current state, and the unique_ptr frees it
        // when the lambda returns.
        const std::unique_ptr<QMenu> menu = box.create_context_menu();
        for (QAction* action : menu->actions()) {
            // Separators and disabled entries are left out, so the list holds only what a user
            // could choose, in menu order.
            if (!action->isSeparator() && action->isEnabled())
                names << action->text();
        }
        return names;
    };
    EXPECT_EQ(enabled_entries(),
              (QStringList{QStringLiteral("&Paste"), QStringLiteral("Select &All")}));
    // Selecting "ab" and typing 'c' replaces the selection, which gives "cc" and an undo step.
    // Selecting one character then enables Cut, Copy and Delete.
    box.setSelection(0, 2);
    type_c(box);
    box.setSelection(0, 1);
    EXPECT_EQ(enabled_entries(),
              (QStringList{QStringLiteral("&Undo"), QStringLiteral("Cu&t"), QStringLiteral("&Copy"),
                           QStringLiteral("&Paste"), QStringLiteral("Delete"),
                           QStringLiteral("Select &All")}));
}

}  // namespace
}  // namespace zerlith
