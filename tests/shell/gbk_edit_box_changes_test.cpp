// What the box tells of its last change: every change numbered, one after the other, with
// each textChanged; an append only for bytes added at the very end and nothing else changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <ostream>

#include "shell/qt/gbk_edit_box.h"

namespace zerlith {
namespace {

// The key press carries text with Key_unknown, so the box receives typed text rather than a key it
// would act on; sendEvent delivers it before returning.
void type_text(GbkEditBox& box, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &press);
}

struct ChangeCase {
    const char* what;
    // Each change acts on the Qt box directly.
    void (*change)(GbkEditBox& box);  // on a box holding "abc\r\n" with the caret at its end
    Text after;
    std::optional<std::size_t> appended_at;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.what;
}

const ChangeCase kChanges[] = {
    {"an append", [](GbkEditBox& box) { box.append("def"); }, "abc\r\ndef", 5},
    {"an append with the caret elsewhere",
     [](GbkEditBox& box) {
         box.set_selection(1, 2);
         box.append("def");
     },
     "abc\r\ndef", 5},
    {"a character typed at the end", [](GbkEditBox& box) { type_text(box, "x"); }, "abc\r\nx", 5},
    {"a character typed in the middle",
     [](GbkEditBox& box) {
         box.set_selection(1, 1);
         type_text(box, "x");
     },
     "axbc\r\n", std::nullopt},
    {"a typed character over a selection at the end",
     [](GbkEditBox& box) {
         // Positions 4 to 5 cover the LF, so typing replaces it and leaves "abc\rx".
         box.set_selection(4, 5);
         type_text(box, "x");
     },
     "abc\rx", std::nullopt},
    {"a backspace at the end", [](GbkEditBox& box) { QTest::keyClick(&box, Qt::Key_Backspace); },
     "abc", std::nullopt},
    {"a paste at the end",
     [](GbkEditBox& box) {
         // The clipboard is filled before paste reads it.
         QGuiApplication::clipboard()->setText("pasted");
         box.paste();
     },
     "abc\r\npasted", 5},
    {"a whole text that begins with the old one",
     [](GbkEditBox& box) { box.set_text("abc\r\nmore"); }, "abc\r\nmore", std::nullopt},
    {"the same whole text again", [](GbkEditBox& box) { box.set_text("abc\r\n"); }, "abc\r\n",
     std::nullopt},
    {"an undo of typing at the end",
     [](GbkEditBox& box) {
         type_text(box, "x");
         box.undo();
     },
     "abc\r\n", std::nullopt},
    {"a redo of typing at the end",
     [](GbkEditBox& box) {
         type_text(box, "x");
         box.undo();
         // Undo removes the x; redo brings it back, and that counts as an append at 5.
         box.redo();
     },
     "abc\r\nx", 5},
};

class GbkEditBoxChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(GbkEditBoxChange, IsNumberedAndToldAnAppendOrNot) {
    GbkEditBox box;
    box.set_text("abc\r\n");
    box.set_selection(5, 5);
    const std::uint64_t number_before = box.last_change().number;
    // The spy starts after the setup, so only the signals from the change itself are counted.
    QSignalSpy changed(&box, &GbkEditBox::textChanged);

    GetParam().change(box);

    EXPECT_EQ(box.text(), GetParam().after);
    // The number must rise by exactly the number of textChanged signals.
    EXPECT_EQ(box.last_change().number, number_before + static_cast<std::uint64_t>(changed.count()))
        << "a change without its number, or a number without its change";
    EXPECT_EQ(box.last_change().appended_at, GetParam().appended_at);
}

INSTANTIATE_TEST_SUITE_P(Changes, GbkEditBoxChange, ::testing::ValuesIn(kChanges));

TEST(GbkEditBoxChanges, AreNumberedFromOneInTheOrderTheyCome) {
    GbkEditBox box;
    // A new box has had no change yet.
    EXPECT_EQ(box.last_change().number, 0u);
    box.set_text("");
    EXPECT_EQ(box.last_change().number, 1u);
    EXPECT_EQ(box.last_change().appended_at, std::nullopt);
    box.append("line\r\n");
    EXPECT_EQ(box.last_change().number, 2u);
    EXPECT_EQ(box.last_change().appended_at, std::optional<std::size_t>(0));
    // Appending nothing still counts, at 6, the text's size.
    box.append("");
    EXPECT_EQ(box.last_change().number, 3u);
    EXPECT_EQ(box.last_change().appended_at, std::optional<std::size_t>(6));
}

}  // namespace
}  // namespace zerlith
