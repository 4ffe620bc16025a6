// Editing the box the way a user does: keys, the input method, the mouse, the clipboard and
// undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <ostream>
#include <string>

#include "shell/qt/gbk_edit_box.h"

// Lets gtest print a QString as its UTF-8 text when a comparison of QStrings fails.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace zerlith {
namespace {

// Sends the whole string as one key press with Qt::Key_unknown, the way a keyboard layout delivers
// characters, so the box has to insert the event's text and cannot rely on the key code; "ab"
// therefore arrives as a single insertion.
void type_text(GbkEditBox& box, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &press);
}

// Builds one input method event with an empty attribute list, carrying a preedit and a commit
// string; the box is expected to store only the commit.
void commit_from_input_method(GbkEditBox& box, const QString& preedit, const QString& commit) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(&box, &event);
}

int row_height(const GbkEditBox& box) {
    return QFontMetrics(box.font()).lineSpacing();
}

// Returns the point halfway down the given row, offset by one pixel: with a line spacing of 16,
// row 1 gives y = 1 + 16 + 8 = 25.
QPoint row_point(const GbkEditBox& box, int x, int row) {
    return {x, 1 + row * row_height(box) + row_height(box) / 2};
}

// caret is the byte offset the key is pressed at; after and caret_after are the bytes and caret
// expected once the key has been handled.
struct DeleteCase {
    const char* name;
    Text text;
    std::size_t caret;
    Qt::Key key;
    Text after;
    std::size_t caret_after;
};

TEST(GbkEditBoxEditingTest, BackspaceAndDeleteRemoveOneWholeCharacter) {
    // A whole character here is a double-byte pair, a CR LF, or else one byte: a lone CR, a lone
    // LF, an invalid byte, or a lead byte that has no valid trail. For example, in "\xD6\r\n"
    // Backspace at 1 removes only the lead byte because CR does not pair with it, leaving "\r\n"
    // with the caret at 0. In "ab\x81" Delete at 2 removes the trailing lead byte, leaving the
    // caret at 2.
    const DeleteCase cases[] = {
        {"backspace over a double-byte character", "a\xD6\xD0z", 3, Qt::Key_Backspace, "az", 1},
        {"delete of a double-byte character", "a\xD6\xD0z", 1, Qt::Key_Delete, "az", 1},
        {"backspace over a pair with an ascii trail",
         "A\x81\x40"
         "B",
         3, Qt::Key_Backspace, "AB", 1},
        {"backspace over the second of two pairs", "\xD6\xD0\xCE\xC4", 4, Qt::Key_Backspace,
         "\xD6\xD0", 2},
        {"backspace over CR LF", "a\r\nb", 3, Qt::Key_Backspace, "ab", 1},
        {"delete of CR LF", "a\r\nb", 1, Qt::Key_Delete, "ab", 1},
        {"backspace over a lone CR", "a\rb", 2, Qt::Key_Backspace, "ab", 1},
        {"delete of a lone LF", "a\nb", 1, Qt::Key_Delete, "ab", 1},
        {"backspace over an invalid byte", "a\x80z", 2, Qt::Key_Backspace, "az", 1},
        {"delete of a lead byte left alone at the end", "ab\x81", 2, Qt::Key_Delete, "ab", 2},
        {"backspace over a lead byte before CR LF", "\xD6\r\n", 1, Qt::Key_Backspace, "\r\n", 0},
    };
    for (const DeleteCase& c : cases) {
        // A fresh box per case, so no undo history or selection carries from one case to the next.
        GbkEditBox box;
        box.set_text(c.text);
        // An equal anchor and caret give a bare caret with nothing selected.
        box.set_selection(c.caret, c.caret);
        QTest::keyClick(&box, c.key);
        EXPECT_EQ(box.text(), c.after) << c.name;
        EXPECT_EQ(box.caret_position(), c.caret_after) << c.name;
    }
}

// anchor and caret mark the byte range that the typed text replaces; equal values mean a plain
// insertion.
struct TypingCase {
    const char* name;
    Text text;
    std::size_t anchor;
    std::size_t caret;
    QString typed;
    Text after;
};

TEST(GbkEditBoxEditingTest, TypedTextIsStoredAsGbkBesideBytesOfAnyKind) {
    // Typed text is converted to GBK and put in place of the selection, and the bytes around it
    // stay as they are, even invalid or lone ones. For example, "hello" with 1..4 selected loses
    // "ell" and gains the two bytes: "h\xD6\xD0o". A character that has no GBK form (the emoji) is
    // refused, and the text is left unchanged.
    const TypingCase cases[] = {
        {"ascii into empty", "", 0, 0, u"ab"_qs, "ab"},
        {"chinese", "", 0, 0, u"中"_qs, "\xD6\xD0"},
        {"between invalid bytes", "\xFF\x80", 1, 1, u"x"_qs,
         "\xFF"
         "x\x80"},
        {"after a lone CR", "a\rb", 2, 2, u"x"_qs, "a\rxb"},
        {"before a lone LF", "a\nb", 1, 1, u"x"_qs, "ax\nb"},
        {"after a lone lead byte", "a\xD6", 2, 2, u"x"_qs, "a\xD6x"},
        {"replacing a selection", "hello", 1, 4, u"中"_qs, "h\xD6\xD0o"},
        {"refused: no GBK form", "ab", 1, 1, u"\U0001F600"_qs, "ab"},
    };
    for (const TypingCase& c : cases) {
        GbkEditBox box;
        box.set_text(c.text);
        box.set_selection(c.anchor, c.caret);
        type_text(box, c.typed);
        EXPECT_EQ(box.text(), c.after) << c.name;
    }
}

// Return and the keypad's Enter each insert CR LF, so "ab", both keys and "c" give "ab\r\n\r\nc".
TEST(GbkEditBoxEditingTest, EnterInsertsCrLf) {
    GbkEditBox box;
    QTest::keyClicks(&box, "ab");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter);
    QTest::keyClicks(&box, "c");
    EXPECT_EQ(box.text(), "ab\r\n\r\nc");
}

TEST(GbkEditBoxEditingTest, InputMethodCommitIsInsertedAndPreeditIsNot) {
    GbkEditBox box;
    QSignalSpy changes(&box, &GbkEditBox::textChanged);
    // A preedit alone stores nothing, so the single textChanged counted below comes from the
    // commit.
    commit_from_input_method(box, u"zhong"_qs, u""_qs);
    EXPECT_EQ(box.text(), "");
    // Two committed characters become four bytes, with the caret after them at byte 4.
    commit_from_input_method(box, u""_qs, u"中文"_qs);
    EXPECT_EQ(box.text(), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(box.caret_position(), 4u);
    EXPECT_EQ(changes.count(), 1);
    // A commit with no GBK form is dropped entirely and leaves the bytes as they were.
    commit_from_input_method(box, u""_qs, u"\U0001F600"_qs);
    EXPECT_EQ(box.text(), "\xD6\xD0\xCE\xC4");
    // Input method queries answer in the Unicode form: the surrounding text is decoded, and the
    // cursor position counts 2 characters rather than 4 bytes.
    EXPECT_EQ(box.inputMethodQuery(Qt::ImSurroundingText).toString(), u"中文"_qs);
    EXPECT_EQ(box.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
}

struct MoveCase {
    const char* name;
    Text text;
    std::size_t caret;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::size_t anchor_after;
    std::size_t caret_after;
};

TEST(GbkEditBoxEditingTest, KeysMoveAndSelectByWholeCharactersAndLines) {
    // Byte layout: "ab\r\n" fills 0..3, the two pairs fill 4..7, the lone CR is at 8, and "xyz"
    // fills 9..11, for a size of 12. Right from 4 lands at 6 and Left from 4 lands at 2, stepping
    // over CR LF as one unit. End from 4 stops at 8, before the lone CR. Down in "abc\r\nxyz" from
    // column 2 goes to 5 + 2 = 7. Moves without Shift collapse the anchor onto the caret.
    const Text lines = "ab\r\n\xD6\xD0\xCE\xC4\rxyz";  // lines at 0, 4 and 9
    const MoveCase cases[] = {
        {"right over a pair", lines, 4, Qt::Key_Right, {}, 6, 6},
        {"left over CR LF", lines, 4, Qt::Key_Left, {}, 2, 2},
        {"shift+right selects a pair", lines, 4, Qt::Key_Right, Qt::ShiftModifier, 4, 6},
        {"shift+left over lone CR", lines, 9, Qt::Key_Left, Qt::ShiftModifier, 9, 8},
        {"down keeps the column", "abc\r\nxyz", 2, Qt::Key_Down, {}, 7, 7},
        {"down to the line after a lone CR", lines, 4, Qt::Key_Down, {}, 9, 9},
        {"up at the top stays", lines, 1, Qt::Key_Up, {}, 1, 1},
        {"home", lines, 6, Qt::Key_Home, {}, 4, 4},
        {"end", lines, 4, Qt::Key_End, {}, 8, 8},
        {"shift+end", lines, 4, Qt::Key_End, Qt::ShiftModifier, 4, 8},
        {"ctrl+end", lines, 0, Qt::Key_End, Qt::ControlModifier, 12, 12},
        {"ctrl+home", lines, 10, Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {"ctrl+shift+home", lines, 10, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 10,
         0},
        {"page down to the last line", lines, 0, Qt::Key_PageDown, {}, 9, 9},
    };
    for (const MoveCase& c : cases) {
        GbkEditBox box;
        // A width that leaves these short lines on one row each, so Down and PageDown move by
        // lines.
        box.resize(300, 200);
        box.set_text(c.text);
        box.set_selection(c.caret, c.caret);
        QTest::keyClick(&box, c.key, c.modifiers);
        EXPECT_EQ(box.anchor_position(), c.anchor_after) << c.name;
        EXPECT_EQ(box.caret_position(), c.caret_after) << c.name;
    }
}

// Copy puts the decoded text on the application clipboard with CR LF kept as it is; a paste into
// another box encodes it back to the identical bytes.
TEST(GbkEditBoxEditingTest, SelectAllCopyAndPasteGoThroughTheUnicodeClipboard) {
    GbkEditBox box;
    box.set_text("\xD6\xD0\r\nab");
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"中\r\nab"_qs);

    GbkEditBox other;
    QTest::keyClick(&other, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other.text(), "\xD6\xD0\r\nab");
}

// clipboard is the Unicode text put on the clipboard; pasted is the bytes expected between the
// brackets.
struct PasteCase {
    const char* name;
    QString clipboard;
    Text pasted;
};

// As in a Windows box that takes the clipboard as ANSI text: a character without a GBK form
// becomes '?', and line ends stay what they were.
TEST(GbkEditBoxEditingTest, PasteTakesEveryCharacterAndKeepsTheLineEnds) {
    // Each Unicode character without a GBK form becomes exactly one '?', even one that takes two
    // UTF-16 units, so "a\U0001F600b" gives "a?b"; a lone surrogate also gives '?'. Line ends are
    // not converted. The paste stops at U+0000, so "ab\0cd" gives only "ab".
    const PasteCase cases[] = {
        {"gbk text", u"中文 ab"_qs, "\xD6\xD0\xCE\xC4 ab"},
        {"CR LF", u"a\r\nb"_qs, "a\r\nb"},
        {"lone LF", u"a\nb\n"_qs, "a\nb\n"},
        {"lone CR", u"a\rb"_qs, "a\rb"},
        {"mixed line ends", u"\n\r\r\n\n\r"_qs, "\n\r\r\n\n\r"},
        {"outside the BMP", u"a\U0001F600b"_qs, "a?b"},
        {"no GBK form in the BMP", u"\u0E01\u4E2D\u20A9"_qs, "?\xD6\xD0?"},
        {"each character one mark", u"\U0001F600\U0001F601\n\u0E01"_qs, "??\n?"},
        {"lone surrogate", QString(QChar(0xDC00)) + u"x"_qs, "?x"},
        {"ends before U+0000", QString::fromUtf16(u"ab\0cd", 5), "ab"},
    };
    for (const PasteCase& c : cases) {
        GbkEditBox box;
        // The caret sits between the brackets, so the expected text also shows that no byte
        // outside the paste was touched.
        box.set_text("[]");
        box.set_selection(1, 1);
        QGuiApplication::clipboard()->setText(c.clipboard);
        // The spy is made after the setup, so only the paste's own textChanged signals are
        // counted; the whole paste must raise exactly one.
        QSignalSpy changes(&box, &GbkEditBox::textChanged);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.text(), "[" + c.pasted + "]") << c.name;
        EXPECT_EQ(changes.count(), 1) << c.name;
        // One Ctrl+Z must remove the entire paste, whatever its length.
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box.text(), "[]") << c.name << ": one undo takes the paste back";
    }
}

TEST(GbkEditBoxEditingTest, CutMovesTheSelectionToTheClipboard) {
    GbkEditBox box;
    box.set_text("a\xD6\xD0z");
    // Selects the two-byte pair at 1..3.
    box.set_selection(1, 3);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "az");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"中"_qs);
    box.undo();
    EXPECT_EQ(box.text(), "a\xD6\xD0z");
    // Undo restores the cut bytes and leaves a bare caret at 3, after them, rather than selecting
    // them again.
    EXPECT_EQ(box.anchor_position(), 3u) << "the undo puts the caret after what it puts back";
    EXPECT_EQ(box.caret_position(), 3u);
}

TEST(GbkEditBoxEditingTest, UndoAndRedoTakeBackUserEditsButNotAppends) {
    GbkEditBox box;
    box.set_text("log\r\n");
    box.set_selection(0, 0);
    QTest::keyClicks(&box, "ab");  // one run of typing: one undo step
    box.append("line 1\r\n");      // not undoable
    box.set_selection(2, 2);
    QTest::keyClick(&box, Qt::Key_Backspace);  // removes "b"
    box.append("line 2\r\n");
    EXPECT_EQ(box.text(), "alog\r\nline 1\r\nline 2\r\n");

    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "ablog\r\nline 1\r\nline 2\r\n");
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "log\r\nline 1\r\nline 2\r\n");
    // The third Ctrl+Z finds no step left, because appends are never recorded.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);  // nothing left: appends stay
    EXPECT_EQ(box.text(), "log\r\nline 1\r\nline 2\r\n");

    QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "ablog\r\nline 1\r\nline 2\r\n");
    QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "alog\r\nline 1\r\nline 2\r\n");
}

// set_text clears the undo history, so the undo afterwards finds nothing and "new" stays.
TEST(GbkEditBoxEditingTest, SetTextEmptiesTheUndo) {
    GbkEditBox box;
    QTest::keyClicks(&box, "ab");
    box.set_text("new");
    box.undo();
    EXPECT_EQ(box.text(), "new");
}

TEST(GbkEditBoxEditingTest, MouseClickDragAndShiftClickSelect) {
    GbkEditBox box;
    box.resize(300, 200);
    box.show();
    box.set_text("first\r\nsecond\r\nthird");
    QWidget* area = box.viewport();

    // x 0 on row 1 is the start of "second", at byte 7, after "first\r\n".
    QTest::mouseClick(area, Qt::LeftButton, {}, row_point(box, 0, 1));
    EXPECT_EQ(box.caret_position(), 7u);
    EXPECT_EQ(box.anchor_position(), 7u);

    // Shift-click past the end of "third" extends the selection to byte 20 (7 + 8 + 5), which is
    // the end of the text, while keeping the anchor at 7.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, row_point(box, 280, 2));
    EXPECT_EQ(box.anchor_position(), 7u);
    EXPECT_EQ(box.caret_position(), 20u);

    QTest::mousePress(area, Qt::LeftButton, {}, row_point(box, 0, 0));
    // The move is built by hand so that it carries the held left button, which is what makes it a
    // drag.
    QMouseEvent drag(QEvent::MouseMove, row_point(box, 280, 1),
                     area->mapToGlobal(row_point(box, 280, 1)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(area, &drag);
    QTest::mouseRelease(area, Qt::LeftButton, {}, row_point(box, 280, 1));
    EXPECT_EQ(box.anchor_position(), 0u);
    // Dragging past the end of "second" stops at 13, before its CR LF, so the selection does not
    // include the line break.
    EXPECT_EQ(box.caret_position(), 13u);
    EXPECT_EQ(box.selected_text(), "first\r\nsecond");
}

TEST(GbkEditBoxEditingTest, LeftDoubleClickSelectsTheWordAndIsReported) {
    GbkEditBox box;
    box.resize(300, 200);
    box.show();
    box.set_text("hello world");
    QSignalSpy double_clicks(&box, &GbkEditBox::doubleClicked);
    // x 3 on row 0 falls inside "hello". A left double-click selects that word and emits
    // doubleClicked once; the right-button double-click below must not emit it again.
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, row_point(box, 3, 0));
    EXPECT_EQ(double_clicks.count(), 1);
    EXPECT_EQ(box.selected_text(), "hello");
    QTest::mouseDClick(box.viewport(), Qt::RightButton, {}, row_point(box, 3, 0));
    EXPECT_EQ(double_clicks.count(), 1);
}

TEST(GbkEditBoxEditingTest, ContextMenuOffersTheUsualEntries) {
    GbkEditBox box;
    box.set_text("abc");
    const auto enabled_entries = [&] {
        QStringList names;
        // A new menu is built on each call, so its enabled entries reflect the box's state at that
        // moment; entries are compared by their text, including the & marks.
        const std::unique_ptr<QMenu> menu = box.create_context_menu();
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                names << action->text();
        }
        return names;
    };
    EXPECT_EQ(enabled_entries(), (QStringList{u"&Paste"_qs, u"Select &All"_qs}));
    box.set_selection(0, 2);
    // Typing over a selection creates an undo step; the new selection at 0..1 then enables Cut,
    // Copy and Delete.
    type_text(box, u"x"_qs);
    box.set_selection(0, 1);
    EXPECT_EQ(enabled_entries(), (QStringList{u"&Undo"_qs, u"Cu&t"_qs, u"&Copy"_qs, u"&Paste"_qs,
                                              u"Delete"_qs, u"Select &All"_qs}));
}

}  // namespace
}  // namespace zerlith
