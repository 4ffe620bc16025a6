// The multi-line box's shared bookkeeping without a toolkit: what each change does to the
// document, what the toolkit is asked to do and in which order, what is told and what is not,
// and the two boxes' undo manners, through a screen of one row a line kept in memory.
#include "shell/edit_box/edit_box_editor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zerlith::edit_box {
namespace {

// A box whose screen shows `kRows` lines of one row each and whose clipboard is a string; it
// writes down every call the bookkeeping makes of it.
class ScreenlessBox : public Editor {
  public:
    // Three lines fit on the screen while each line takes one row; resize_to_rows_a_line changes
    // the rows of a line, not this count.
    static constexpr std::size_t kRows = 3;

    explicit ScreenlessBox(UndoManners manners = {}) : Editor(manners) {}

    // With one row a line, the end shows once the top line is within three lines of the end: top 3
    // of 6 lines shows it.
    bool is_end_visible() override { return top_.line + kRows >= document_.lines().line_count(); }

    // The user's typing and Backspace, as a toolkit's input side gives them.
    void type(std::string_view typed) { replace_selection(typed, true); }
    // Deletes the selection if there is one, else the one byte before the caret through user_edit,
    // which goes into the undo; at 0 it does nothing.
    void backspace() {
        if (document_.has_selection())
            delete_selection();
        else if (document_.caret() > 0)
            user_edit(document_.caret() - 1, 1, {}, false);
    }
    void click_at(std::size_t pos) { move_caret(pos, false); }
    // The scroll bar dragged, and the box resized so that each line wraps into `rows`.
    void scroll(RowPos top) { top_ = top; }
    // Every line then takes `rows` rows, and content_changed shows the content again, bringing the
    // top row back within the text.
    void resize_to_rows_a_line(int rows) {
        rows_a_line_ = rows;
        content_changed();
    }
    void double_click_span(std::size_t from, std::size_t to) { select_span(from, to); }

    RowPos top() const { return top_; }
    std::vector<std::string> calls;
    std::vector<RowPos> tops_shown;  // the top row each change was shown from
    std::vector<Text> texts_told;    // the text as each change's handler reads it
    std::optional<Text> clipboard;

  private:
    // One value for every line, read by the bookkeeping through rows_of.
    int rows_a_line_ = 1;

    int rows_of(std::size_t) override { return rows_a_line_; }
    // Records the top row at the moment of showing; during an append the showing is labelled as
    // put off to the next frame.
    void show_changed_content() override {
        tops_shown.push_back(top_);
        calls.push_back(appending_ ? "show at the next frame" : "show");
    }
    void ensure_caret_visible() override {
        const std::size_t caret_line =
            document_.lines().line_of(document_.text(), document_.caret());
        if (caret_line < top_.line)
            top_ = {caret_line, 0};
        else if (caret_line >= top_.line + kRows)
            top_ = {caret_line + 1 - kRows, 0};
        calls.push_back("caret into view");
    }
    void redraw() override { calls.push_back("redraw"); }
    void show_moved_caret() override { calls.push_back("caret shown"); }
    void tell_text_changed() override {
        calls.push_back("told");
        texts_told.push_back(text());
    }
    // Keeps the copied text for the tests to read; it stays nullopt until a copy or cut puts
    // something there.
    void put_on_clipboard(const Text& text) const override {
        const_cast<ScreenlessBox*>(this)->clipboard = text;
    }
    // A nullopt clipboard is an empty one, and pasting it leaves the text alone.
    std::optional<Text> text_on_clipboard() override { return clipboard; }
    void text_replaced() override { calls.push_back("rows anew"); }
    // Labelled with the byte position, bytes removed and bytes inserted, for example "rows at 1 -0
    // +1" for one byte typed at 1.
    void bytes_replaced(std::size_t pos, std::size_t removed, std::size_t inserted) override {
        calls.push_back("rows at " + std::to_string(pos) + " -" + std::to_string(removed) + " +" +
                        std::to_string(inserted));
    }
};

using Calls = std::vector<std::string>;

struct CallsCase {
    const char* what;
    // On a box holding "abc" with the caret at 1.
    std::function<void(ScreenlessBox&)> action;
    Calls calls;
    Text after;
};

// Text changes update the rows, show, bring the caret into view and tell last; set_text skips the
// caret, an append shows at the next frame, neither it nor an undo shows the moved caret, a
// selection redraws instead, and clicks only bring the caret into view and show it.
TEST(EditBoxEditor, EachChangeAsksTheToolkitInOrderAndIsToldLast) {
    const CallsCase cases[] = {
        {"a whole text",
         [](ScreenlessBox& box) { box.set_text("xyz"); },
         {"rows anew", "show", "told"},
         "xyz"},
        {"an append",
         [](ScreenlessBox& box) { box.append("de"); },
         {"rows at 3 -0 +2", "show at the next frame", "caret into view", "told"},
         "abcde"},
        {"typing",
         [](ScreenlessBox& box) { box.type("x"); },
         {"rows at 1 -0 +1", "show", "caret into view", "caret shown", "told"},
         "axbc"},
        {"an undo",
         [](ScreenlessBox& box) {
             box.type("x");
             // Only the undo's own calls are compared: it removes the typed byte at 1.
             box.calls.clear();
             box.undo();
         },
         {"rows at 1 -1 +0", "show", "caret into view", "told"},
         "abc"},
        {"a selection",
         [](ScreenlessBox& box) { box.set_selection(0, 2); },
         {"caret into view", "redraw"},
         "abc"},
        {"a click",
         [](ScreenlessBox& box) { box.click_at(3); },
         {"caret into view", "caret shown"},
         "abc"},
        {"a double-click's word",
         [](ScreenlessBox& box) { box.double_click_span(0, 3); },
         {"caret into view", "caret shown"},
         "abc"},
    };
    for (const CallsCase& c : cases) {
        ScreenlessBox box;
        box.set_text("abc");
        // Caret at 1 with no selection, with the setup's calls cleared, so every case starts
        // alike.
        box.set_selection(1, 1);
        box.calls.clear();
        c.action(box);
        EXPECT_EQ(box.calls, c.calls) << c.what;
        EXPECT_EQ(box.text(), c.after) << c.what;
    }
}

// None of these changes the text, so nothing is told and the clipboard stays unset.
TEST(EditBoxEditor, NothingChangedIsNotTold) {
    const std::pair<const char*, std::function<void(ScreenlessBox&)>> cases[] = {
        {"copy with nothing selected", [](ScreenlessBox& box) { box.copy(); }},
        {"cut with nothing selected", [](ScreenlessBox& box) { box.cut(); }},
        {"paste of an empty clipboard", [](ScreenlessBox& box) { box.paste(); }},
        {"delete with nothing selected", [](ScreenlessBox& box) { box.delete_selection(); }},
        {"undo and redo with nothing to take back",
         [](ScreenlessBox& box) {
             box.undo();
             box.redo();
         }},
        {"select all", [](ScreenlessBox& box) { box.select_all(); }},
    };
    for (const auto& [what, action] : cases) {
        ScreenlessBox box;
        box.set_text("abc");
        // The set_text above was told; only what the action tells counts.
        box.texts_told.clear();
        action(box);
        EXPECT_TRUE(box.texts_told.empty()) << what;
        EXPECT_EQ(box.clipboard, std::nullopt) << what;
        EXPECT_EQ(box.text(), "abc") << what;
    }
}

// Bytes 1..3 are the two-byte pair. Copy tells nothing, while cut and paste each tell once, so
// counting set_text three texts are told, and the caret ends after the pasted pair at 4.
TEST(EditBoxEditor, CutCopyAndPasteGoThroughTheToolkitsClipboard) {
    ScreenlessBox box;
    box.set_text("a\xD6\xD0z");
    box.set_selection(1, 3);
    box.copy();
    EXPECT_EQ(box.clipboard, std::optional<Text>("\xD6\xD0"));
    box.cut();
    EXPECT_EQ(box.text(), "az");
    box.set_selection(2, 2);
    box.paste();
    EXPECT_EQ(box.text(), "az\xD6\xD0");
    EXPECT_EQ(box.caret_position(), 4u);
    EXPECT_EQ(box.texts_told, (std::vector<Text>{"a\xD6\xD0z", "az", "az\xD6\xD0"}));
}

// set_text leaves the caret at 0, so "x" goes first; the append moves the caret to the end and
// scrolls so the last three of six lines show (top 3), and the undo skips it, taking back only the
// "x".
TEST(EditBoxEditor, AnAppendShowsTheEndAndStaysOutOfTheUndo) {
    ScreenlessBox box;
    box.set_text("first\n");
    box.type("x");
    box.set_selection(0, 0);
    box.append("1\n2\n3\n4\n5");
    EXPECT_EQ(box.caret_position(), box.text().size());
    EXPECT_TRUE(box.is_end_visible());
    EXPECT_EQ(box.first_visible_line(), 3u);
    box.undo();
    EXPECT_EQ(box.text(), "first\n1\n2\n3\n4\n5");
    box.set_text("again");
    EXPECT_EQ(box.first_visible_line(), 0u);
    box.undo();
    EXPECT_EQ(box.text(), "again") << "a whole text empties the undo";
}

TEST(EditBoxEditor, TheTopRowStaysWithinTheText) {
    ScreenlessBox box;
    box.set_text("1\n2\n3\n4\n5\n6");
    box.resize_to_rows_a_line(3);
    box.scroll({5, 2});
    box.resize_to_rows_a_line(1);
    EXPECT_EQ(box.tops_shown.back(), (RowPos{5, 0})) << "a row the line no longer has";
    box.set_selection(1, box.text().size());
    box.backspace();
    EXPECT_EQ(box.text(), "1");
    EXPECT_EQ(box.tops_shown.back(), (RowPos{0, 0})) << "a line the text no longer has";
    EXPECT_EQ(box.top(), (RowPos{0, 0}));
}

struct MannersCase {
    const char* what;
    std::function<void(ScreenlessBox&)> edits;  // on a box holding "abcd", the caret at 0
    // The text after each undo until none is left, and the selection after the first.
    std::vector<Text> undone;
    std::size_t anchor_after_first_undo;
    std::size_t caret_after_first_undo;
};

// Both manners on, as the system edit control behaves; UndoManners{} leaves them off for the Qt
// box.
const UndoManners kSystemEditControl = {.undo_selects_what_it_puts_back = true,
                                        .typing_runs_start_at_a_bare_caret = true};

// Undoes once per expected text, checks the selection after the first undo, then undoes once more,
// which must change nothing.
void expect_undos(const MannersCase& c, UndoManners manners, const char* whose) {
    ScreenlessBox box(manners);
    box.set_text("abcd");
    c.edits(box);
    for (std::size_t i = 0; i < c.undone.size(); ++i) {
        box.undo();
        EXPECT_EQ(box.text(), c.undone[i]) << whose << ": " << c.what << ", undo " << i + 1;
        if (i == 0) {
            EXPECT_EQ(box.anchor_position(), c.anchor_after_first_undo) << whose << ": " << c.what;
            EXPECT_EQ(box.caret_position(), c.caret_after_first_undo) << whose << ": " << c.what;
        }
    }
    const Text left = box.text();
    box.undo();
    EXPECT_EQ(box.text(), left) << whose << ": " << c.what << ", nothing left to undo";
}

// Deletes "bc", leaving "ad".
void delete_bc(ScreenlessBox& box) {
    box.set_selection(1, 3);
    box.delete_selection();
}

// Types "x" over "bc" and then "y", giving "axyd".
void type_over_bc(ScreenlessBox& box) {
    box.set_selection(1, 3);
    box.type("x");
    box.type("y");
}

// From the caret at 0: "x", a paste that inserts nothing, then "y", giving "xyabcd".
void type_around_an_empty_paste(ScreenlessBox& box) {
    box.type("x");
    box.paste();  // the clipboard is empty
    box.type("y");
}

// Without the manners, the undo puts back what was removed with the caret after it and no
// selection, the replaced selection and the typing after it undo as one step, and the empty paste
// does not split the run.
TEST(EditBoxEditor, TheQtBoxsUndoPutsTheCaretAfterAndJoinsTyping) {
    const MannersCase cases[] = {
        {"a deleted selection", delete_bc, {"abcd"}, 3, 3},
        {"typing over a selection", type_over_bc, {"abcd"}, 3, 3},
        {"typing around an empty paste", type_around_an_empty_paste, {"abcd"}, 0, 0},
    };
    for (const MannersCase& c : cases)
        expect_undos(c, UndoManners{}, "Qt");
}

// With both, the undo selects the "bc" it puts back (anchor 1, caret 3); replacing a selection
// starts a run of its own, so "y" is undone first to "axd" with the caret at 2; and the empty
// paste splits "x" from "y".
TEST(EditBoxEditor, TheSystemEditControlsUndoSelectsAndKeepsTypingRunsApart) {
    const MannersCase cases[] = {
        {"a deleted selection", delete_bc, {"abcd"}, 1, 3},
        {"typing over a selection", type_over_bc, {"axd", "abcd"}, 2, 2},
        {"typing around an empty paste", type_around_an_empty_paste, {"xabcd", "abcd"}, 1, 1},
    };
    for (const MannersCase& c : cases)
        expect_undos(c, kSystemEditControl, "system");
}

}  // namespace
}  // namespace zerlith::edit_box
