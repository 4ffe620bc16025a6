// The multi-line box's shared cases (gbk_edit_box_cases.h), run on the build's own box: the
// bytes kept exactly through setting, appending and painting; one change told for each change;
// every change numbered, one after the other, with each one told, and an append only for
// bytes added at the very end with nothing else changed.
#include "gbk_edit_box_cases.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace zerlith {

namespace {

// Bytes 1 to 255 in order; the zero byte gets a case of its own.
std::string every_nonzero_byte() {
    std::string bytes;
    for (int value = 1; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

}  // namespace

// The zero-byte case gives its length, 9, because a literal alone would end at the zero.
const std::vector<BytesCase> kBoxByteCases = {
    {"empty", ""},
    {"ascii", "plain ascii"},
    {"gbk", "\xD6\xD0\xCE\xC4"},  // 中文
    {"report lines",
     " PR\xA3\xBA"
     "5\r\n \xB0\xD9\xB6\xC8\xC8\xA8\xD6\xD8\xA3\xBA"
     "3\r\n"},
    {"lone CR", "a\rb\r"},
    {"lone LF", "a\nb\n"},
    {"mixed breaks", "\r\n\n\r\r\r\n\n"},
    {"every line end", "a\rb\nc\r\nd\n\r"},  // lone CR, lone LF, CR LF, LF CR
    {"invalid GBK", "\x80\xFF\x81\x7F\xFE"},
    {"invalid pairs and a lone lead byte", "\x81\x20\xFF\x80 \xA1"},
    {"lead byte at the very end", "abc\xD6"},
    {"lead byte before a line end", "\xD6\xD0\r\n\xD6\r\n\xCE\xC4\r\n"},
    {"zero byte inside", std::string("zero\0byte", 9)},
    {"every byte but zero", every_nonzero_byte()},
    {"long line", std::string(100000, 'x')},
};

namespace {

TEST(GbkEditBoxCases, SetTextKeepsEveryByteAndTellsOneChangeEachTime) {
    // One box serves every case, so each set_text replaces the previous case's text and change
    // counts are taken relative to before.
    const auto under_test = open_box_under_test();
    edit_box::Editor& box = under_test->box();
    for (const BytesCase& c : kBoxByteCases) {
        const int before = under_test->changes_told();
        box.set_text(c.bytes);
        EXPECT_EQ(box.text(), c.bytes) << c.name;
        EXPECT_EQ(under_test->changes_told(), before + 1) << c.name;
        box.set_text(c.bytes);  // the same text again still tells its change
        EXPECT_EQ(under_test->changes_told(), before + 2) << c.name;
        // The text is read again after a paint.
        under_test->paint();
        EXPECT_EQ(box.text(), c.bytes) << c.name << ": painting leaves every byte";
    }
}

TEST(GbkEditBoxCases, AppendsGiveBackExactlyTheBytesInOrder) {
    for (const BytesCase& c : kBoxByteCases) {
        // A new box for each case, so the count starts at zero: one set and two appends make 3.
        const auto under_test = open_box_under_test();
        edit_box::Editor& box = under_test->box();
        // With the empty case, this CR and the appended LF meet as CR LF, and the bytes must still
        // come back as given.
        box.set_text("start\r");
        box.append(c.bytes);
        box.append("\n");
        EXPECT_EQ(box.text(), "start\r" + c.bytes + "\n") << c.name;
        EXPECT_EQ(under_test->changes_told(), 3) << c.name;
    }
}

TEST(GbkEditBoxCases, TextReturnsTheContentWithoutCopying) {
    const auto under_test = open_box_under_test();
    edit_box::Editor& box = under_test->box();
    box.set_text("abc");
    // The same address after an append shows that text() refers to one object, not a copy.
    const Text* before = &box.text();
    box.append("def");
    EXPECT_EQ(&box.text(), before);
}

// appended_at is where the appended bytes start, or nullopt when the change is not an append.
struct ChangeCase {
    const char* what;
    // On a box holding "abc\r\n" with the caret at its end.
    void (*change)(BoxUnderTest& under_test, edit_box::Editor& box);
    Text after;
    std::optional<std::size_t> appended_at;
};

// gtest names each parameter by its description.
void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.what;
}

// clang-format off
const ChangeCase kChanges[] = {
    {"an append", [](BoxUnderTest&, edit_box::Editor& box) { box.append("def"); },
     "abc\r\ndef", 5},
    {"an append with the caret elsewhere",
     [](BoxUnderTest&, edit_box::Editor& box) { box.set_selection(1, 2); box.append("def"); },
     "abc\r\ndef", 5},
    {"a character typed at the end",
     [](BoxUnderTest& user, edit_box::Editor&) { user.type('x'); },
     "abc\r\nx", 5},
    {"a character typed in the middle",
     [](BoxUnderTest& user, edit_box::Editor& box) { box.set_selection(1, 1); user.type('x'); },
     "axbc\r\n", std::nullopt},
    {"a typed character over a selection at the end",
     [](BoxUnderTest& user, edit_box::Editor& box) { box.set_selection(4, 5); user.type('x'); },
     "abc\rx", std::nullopt},
    {"a backspace at the end",
     [](BoxUnderTest& user, edit_box::Editor&) { user.press_backspace(); },
     "abc", std::nullopt},
    {"a paste at the end",
     [](BoxUnderTest& user, edit_box::Editor& box) { user.put_on_clipboard("pasted"); box.paste(); },
     "abc\r\npasted", 5},
    {"a whole text that begins with the old one",
     [](BoxUnderTest&, edit_box::Editor& box) { box.set_text("abc\r\nmore"); },
     "abc\r\nmore", std::nullopt},
    {"the same whole text again",
     [](BoxUnderTest&, edit_box::Editor& box) { box.set_text("abc\r\n"); },
     "abc\r\n", std::nullopt},
    {"an undo of typing at the end",
     [](BoxUnderTest& user, edit_box::Editor& box) { user.type('x'); box.undo(); },
     "abc\r\n", std::nullopt},
    {"a redo of typing at the end",
     [](BoxUnderTest& user, edit_box::Editor& box) { user.type('x'); box.undo(); box.redo(); },
     "abc\r\nx", 5},
};
// clang-format on

class GbkEditBoxChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(GbkEditBoxChange, IsNumberedAndToldAnAppendOrNot) {
    const auto under_test = open_box_under_test();
    edit_box::Editor& box = under_test->box();
    box.set_text("abc\r\n");
    // The caret is at 5, the end of "abc\r\n".
    box.set_selection(5, 5);
    const std::uint64_t number_before = box.last_change().number;
    const int told_before = under_test->changes_told();

    GetParam().change(*under_test, box);

    EXPECT_EQ(box.text(), GetParam().after);
    // Each change that was told raises the number by one, so a repeated set_text of the same text
    // still adds 1.
    EXPECT_EQ(box.last_change().number,
              number_before + static_cast<std::uint64_t>(under_test->changes_told() - told_before))
        << "a change without its number, or a number without its change";
    // Typing in the middle, typing over the LF, a backspace, and a set_text that only extends the
    // text are all not appends; a redo of typing at the end is one at 5.
    EXPECT_EQ(box.last_change().appended_at, GetParam().appended_at);
}

INSTANTIATE_TEST_SUITE_P(Changes, GbkEditBoxChange, ::testing::ValuesIn(kChanges));

TEST(GbkEditBoxCases, ChangesAreNumberedFromOneInTheOrderTheyCome) {
    const auto under_test = open_box_under_test();
    edit_box::Editor& box = under_test->box();
    EXPECT_EQ(box.last_change().number, 0u);  // shown and focused: no change yet
    box.set_text("");
    // Setting an empty text still counts as a change.
    EXPECT_EQ(box.last_change().number, 1u);
    EXPECT_EQ(box.last_change().appended_at, std::nullopt);
    box.append("line\r\n");
    EXPECT_EQ(box.last_change().number, 2u);
    // An append into an empty text starts at 0.
    EXPECT_EQ(box.last_change().appended_at, std::optional<std::size_t>(0));
    box.append("");
    EXPECT_EQ(box.last_change().number, 3u);
    // An append of nothing is still numbered, at 6, the size of "line\r\n".
    EXPECT_EQ(box.last_change().appended_at, std::optional<std::size_t>(6));
}

}  // namespace
}  // namespace zerlith
