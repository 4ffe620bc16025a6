// The edit box's document without a window: its bytes and lines, caret and selection, undo
// and redo, and the numbering of its changes, as both the Qt and the Win32 box rely on them.
#include "shell/edit_box/edit_box_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace zerlith::edit_box {
namespace {

// Each case changes a document holding "abc\r\n" with caret and anchor at 5, then gives the text,
// the append report, the caret (the anchor must equal it) and how far the change number moved.
struct ChangeCase {
    const char* what;
    void (*change)(Document& document);  // on a document holding "abc\r\n", caret at its end
    Text after;
    // Set only when bytes were added at the old end, and then to that end: appending "def" to the
    // five bytes gives 5, while an insert in the middle or a deletion at the end gives none.
    std::optional<std::size_t> appended_at;  // of the last change
    std::size_t caret_after;
    // How many numbers the change took: one each for an edit, an append, a set_text (even of an
    // identical text), an undo and a redo, so edit, undo, redo takes 3.
    std::uint64_t changes;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.what;
}

const ChangeCase kChanges[] = {
    {"an append", [](Document& d) { d.append("def"); }, "abc\r\ndef", 5, 8, 1},
    {"an append with a selection elsewhere",
     [](Document& d) {
         // The selection 1..2 does not steer the append: the bytes still go at 5, and caret and
         // anchor both move to the new end, 8.
         d.set_selection(1, 2);
         d.append("d\nf");
     },
     "abc\r\nd\nf", 5, 8, 1},
    {"an edit at the end", [](Document& d) { d.edit(5, 0, "x", true); }, "abc\r\nx", 5, 6, 1},
    {"an edit in the middle", [](Document& d) { d.edit(1, 0, "x", true); }, "axbc\r\n",
     std::nullopt, 2, 1},
    {"a deletion at the end", [](Document& d) { d.edit(3, 2, "", false); }, "abc", std::nullopt, 3,
     1},
    {"a selection replaced",
     [](Document& d) {
         // Anchor 3, caret 1: the backward selection "bc" is replaced by two bytes, and the caret
         // lands after them at 1 + 2 = 3.
         d.set_selection(3, 1);
         d.replace_selection("\xD6\xD0", false);
     },
     "a\xD6\xD0\r\n", std::nullopt, 3, 1},
    {"a new text beginning with the old", [](Document& d) { d.set_text("abc\r\ndef"); },
     "abc\r\ndef", std::nullopt, 0, 1},
    {"the same text set again", [](Document& d) { d.set_text("abc\r\n"); }, "abc\r\n", std::nullopt,
     0, 1},
    {"an undo",
     [](Document& d) {
         // The undo takes a number of its own and puts the caret back where the removed "x" began,
         // at 5.
         d.edit(5, 0, "x", false);
         d.undo();
     },
     "abc\r\n", std::nullopt, 5, 2},
    {"a redo at the end",
     [](Document& d) {
         // A redo that restores bytes at the end is reported as an append at 5, like the edit it
         // repeats.
         d.edit(5, 0, "x", false);
         d.undo();
         d.redo();
     },
     "abc\r\nx", 5, 6, 3},
};

class DocumentChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(DocumentChange, IsNumberedNextAndToldAnAppendOnlyForBytesAddedAtTheEnd) {
    const ChangeCase& c = GetParam();
    Document document;
    // set_text leaves the caret at 0, as the set_text cases expect, so move_caret puts caret and
    // anchor at the end before every case.
    document.set_text("abc\r\n");
    document.move_caret(5, false);
    // Taken after the setup, so only the case's own change moves the number.
    const std::uint64_t before = document.last_change().number;
    c.change(document);
    EXPECT_EQ(document.text(), c.after);
    EXPECT_EQ(document.last_change().number, before + c.changes);
    EXPECT_EQ(document.last_change().appended_at, c.appended_at);
    EXPECT_EQ(document.caret(), c.caret_after);
    EXPECT_EQ(document.anchor(), c.caret_after);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DocumentChange, testing::ValuesIn(kChanges));

// An edit that removes and inserts nothing returns false, takes no number and leaves nothing to
// undo; replace_selection with no selection and empty text does the same.
TEST(EditBoxDocument, NothingRemovedNorInsertedIsNoChange) {
    Document document;
    document.set_text("abc");
    const std::uint64_t before = document.last_change().number;
    EXPECT_FALSE(document.edit(1, 0, "", false));
    EXPECT_FALSE(document.replace_selection("", false));
    EXPECT_EQ(document.last_change().number, before);
    EXPECT_FALSE(document.can_undo());
}

// "\r\n", a lone "\r" and a lone "\n" each end a line, and line_bytes leaves the break out.
TEST(EditBoxDocument, LinesFollowEveryChange) {
    Document document;
    document.set_text("one\r\ntwo\rthree\nfour");
    EXPECT_EQ(document.lines().line_count(), 4U);
    EXPECT_EQ(document.line_bytes(2), "three");
    document.edit(3, 2, "", false);  // joins the first two lines
    EXPECT_EQ(document.lines().line_count(), 3U);
    EXPECT_EQ(document.line_bytes(0), "onetwo");
    // The append stays out of the undo, so the undo below takes back the joining at 3 and keeps
    // "five": one, two, three, four and five make five lines.
    document.append("\r\nfive");
    EXPECT_EQ(document.lines().line_count(), 4U);
    EXPECT_EQ(document.line_bytes(3), "five");
    document.undo();
    EXPECT_EQ(document.line_bytes(0), "one");
    EXPECT_EQ(document.line_bytes(1), "two");
    EXPECT_EQ(document.lines().line_count(), 5U);
}

// set_selection takes the anchor first, then the caret; both are clamped to the five bytes, and
// the selection reads the same whichever end comes first.
TEST(EditBoxDocument, SelectionIsKeptWithinTheTextAndReadEitherWay) {
    Document document;
    document.set_text("ab\xD6\xD0z");
    document.set_selection(5, 2);
    EXPECT_EQ(document.selected_text(), "\xD6\xD0z");
    // The anchor 100 is clamped to 5, so bytes 1..5 are selected.
    document.set_selection(100, 1);
    EXPECT_EQ(document.anchor(), 5U);
    EXPECT_EQ(document.selected_text(), "b\xD6\xD0z");
    // Extending keeps the anchor at 5 and selects 3..5 without snapping to the two-byte pair, so
    // the selection starts at the pair's second byte.
    document.move_caret(3, true);
    EXPECT_EQ(document.anchor(), 5U);
    EXPECT_EQ(document.selected_text(), "\xD0z");
    // Moving without extending clamps the caret to 5 and drops the selection, so the selected text
    // is empty.
    document.move_caret(200, false);
    EXPECT_EQ(document.caret(), 5U);
    EXPECT_FALSE(document.has_selection());
    EXPECT_EQ(document.selected_text(), "");
}

// Inserts typed at the caret join one undo step; moving the caret, even to where it already is at
// 3, ends the run, so "c" is undone alone and "ab" together.
TEST(EditBoxDocument, TypingJoinsOneUndoUntilTheCaretMoves) {
    Document document;
    document.set_text("x");
    document.move_caret(1, false);
    document.edit(1, 0, "a", true);
    document.edit(2, 0, "b", true);
    document.move_caret(3, false);
    document.edit(3, 0, "c", true);
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(document.text(), "xab");
    // undo returns the edit it made: here the removal of "ab" at 1.
    const std::optional<Edit> made = document.undo();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->pos, 1U);
    EXPECT_EQ(made->removed, "ab");
    EXPECT_EQ(made->inserted, "");
    EXPECT_EQ(document.text(), "x");
    EXPECT_FALSE(document.undo());
    // redo puts "ab" back with the caret after it at 3; the undone "c" is still there to redo.
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(document.text(), "xab");
    EXPECT_EQ(document.caret(), 3U);
    EXPECT_TRUE(document.can_redo());
}

// After "h" is replaced with "H" and " tail" is appended, the undo still finds byte 0, since the
// append landed after it: it puts "h" back, keeps " tail" and leaves the caret after the restored
// byte at 1.
TEST(EditBoxDocument, AppendsLeaveTheUndoOfEarlierEditsValid) {
    Document document;
    document.set_text("head");
    document.edit(0, 1, "H", false);
    document.append(" tail");
    const std::optional<Edit> made = document.undo();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->inserted, "h");
    EXPECT_EQ(document.text(), "head tail");
    EXPECT_EQ(document.caret(), 1U);
}

// set_text drops the undo history, so the typed text cannot be brought back.
TEST(EditBoxDocument, NewTextEmptiesTheUndo) {
    Document document;
    document.edit(0, 0, "typed", false);
    document.set_text("other");
    EXPECT_FALSE(document.can_undo());
    EXPECT_FALSE(document.undo());
    EXPECT_EQ(document.text(), "other");
}

}  // namespace
}  // namespace zerlith::edit_box

namespace zerlith::edit_box {
namespace {

// A history grows into one new piece a little larger than itself, never twice its size: in
// a 32-bit process a piece of twice a large history may not be had.
TEST(EditBoxDocument, ATextGrowsByLessThanItsOwnSizeWhateverTheEdit) {
    constexpr std::size_t kHistory = std::size_t{8} << 20;
    struct Growth {
        const char* what;
        void (*grow)(Document& document);
    };
    const Growth growths[] = {
        {"an append", [](Document& d) { d.append("line\r\n"); }},
        {"typing at the end", [](Document& d) { d.edit(d.text().size(), 0, "x", true); }},
        {"typing in the middle", [](Document& d) { d.edit(d.text().size() / 2, 0, "x", true); }},
        {"a paste over a selection", [](Document& d) { d.edit(10, 2, "pasted", false); }},
    };
    for (const Growth& growth : growths) {
        Document document;
        Text history(kHistory, 'a');
        // Shrunk so the capacity starts at the size and any extra room must come from the edit.
        history.shrink_to_fit();
        document.set_text(std::move(history));
        const std::size_t before = document.text().size();
        growth.grow(document);
        // Capacity must stay below a quarter over the old size: for 8 MiB that is under 10 MiB,
        // where doubling would reach 16 MiB.
        EXPECT_LT(document.text().capacity(), before + before / 4) << growth.what;
        EXPECT_GT(document.text().size(), before) << growth.what;
        // The next edits of the same kind fit into the room made.
        const char* const data = document.text().data();
        growth.grow(document);
        // The same buffer after the second edit shows that the first edit left room for more than
        // its own bytes.
        EXPECT_EQ(document.text().data(), data) << growth.what;
    }
}

}  // namespace
}  // namespace zerlith::edit_box
