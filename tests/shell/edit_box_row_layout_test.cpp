// The edit box's rows without a window: how a line wraps, that rows kept across edits are the
// rows a fresh layout finds (for every kind of edit, line breaks included), that an edit in a
// long line measures a few rows and not the line, and the scroll bar's units. Run by both
// builds.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "shell/edit_box/edit_box_document.h"
#include "shell/edit_box/edit_box_line_wrap.h"
#include "shell/edit_box/edit_box_row_layout.h"

namespace zerlith::edit_box {
namespace {

// Widths as a proportional screen font gives them, counting what was measured.
class TableWidths : public CharWidths {
  public:
    // Counts every call so tests can bound how much a rewrap measures: blank 4 px, tab 16, W 11,
    // other codes below 0x80 take 7, and the rest take 12.
    int width(char16_t code) override {
        ++measured;
        if (code == u' ')
            return 4;
        if (code == u'\t')
            return 16;
        if (code == u'W')
            return 11;
        return code < 0x80 ? 7 : 12;
    }
    // Tests reset this before the action they want to count.
    std::size_t measured = 0;
};

// Cuts each row's bytes from start to end, so trailing blanks stay in the row they wrap with.
std::vector<std::string> rows_of(const LineRows& rows, std::string_view bytes) {
    std::vector<std::string> shown;
    for (int row = 0; row < rows.count(); ++row)
        shown.emplace_back(bytes.substr(rows.start(row), rows.end(row) - rows.start(row)));
    return shown;
}

struct WrapCase {
    const char* what;
    std::string line;
    int width;
    std::vector<std::string> rows;
};

TEST(LineRowsTest, WrapsAfterTheLastBlankThatFitsOrWhereTheRowIsFull) {
    // "abcd e" is 4 x 7 + 4 + 7 = 39 px and "abcd ef" is 46 px, over 40, so the row ends after the
    // blank; with no blank, "abcd" is 28 px and a fifth letter makes 35, over 30; "a" plus one
    // pair is 19 px and the next pair makes 31, over 20; "ab\t" is 30 px and "ab\tcd" is 44.
    const WrapCase cases[] = {
        {"an empty line is one row", "", 50, {""}},
        {"a line that fits", "abc def", 50, {"abc def"}},
        {"broken after the blank", "abcd efgh", 40, {"abcd ", "efgh"}},
        {"the last blank that fits", "ab cd efgh", 40, {"ab cd ", "efgh"}},
        {"no blank: where the row is full", "abcdefghij", 30, {"abcd", "efgh", "ij"}},
        {"a character wider than the row still takes one", "WWW", 5, {"W", "W", "W"}},
        {"a double-byte character is never split",
         "a\xD6\xD0\xCE\xC4",
         20,
         {"a\xD6\xD0", "\xCE\xC4"}},
        {"a tab is a place to break", "ab\tcdefg", 40, {"ab\t", "cdefg"}},
        {"an invalid byte is a character of its own",
         "\x81\x20\x81\x20",
         20,
         {"\x81\x20", "\x81\x20"}},
    };
    for (const WrapCase& c : cases) {
        TableWidths widths;
        const LineRows rows(c.line, c.width, widths);
        EXPECT_EQ(rows_of(rows, c.line), c.rows) << c.what;
        // The rows together cover every byte of the line.
        EXPECT_EQ(rows.length(), c.line.size()) << c.what;
    }
}

// Random lines of words, blanks, tabs, GBK pairs and bytes that are no GBK.
std::string random_bytes(std::mt19937& random, std::size_t size) {
    // Lone bytes sit beside pairs, so cut and invalid pairs arise where pieces meet.
    static const std::vector<std::string> pieces = {
        "a", "W", "x", " ", "  ", "\t", "\xD6\xD0", "\xCE\xC4", "\x81", "\xFF", "www.", ".com"};
    std::string bytes;
    while (bytes.size() < size)
        bytes += pieces[random() % pieces.size()];
    return bytes;
}

TEST(LineRowsTest, RowsKeptAcrossEditsAreTheRowsOfAFreshWrap) {
    std::mt19937 random(2024);
    TableWidths widths;
    for (int round = 0; round < 400; ++round) {
        // Lines are 1 to 600 bytes long and widths are 20 to 139 px.
        std::string line = random_bytes(random, 1 + random() % 600);
        const int width = 20 + static_cast<int>(random() % 120);
        LineRows rows(line, width, widths);
        for (int edit = 0; edit < 8; ++edit) {
            const std::size_t at = random() % (line.size() + 1);
            // At most 4 bytes are removed, never past the end.
            const std::size_t removed = std::min<std::size_t>(random() % 5, line.size() - at);
            const std::string inserted = random_bytes(random, random() % 4);
            line.replace(at, removed, inserted);
            // The braces give the edit's position, the bytes removed, the bytes inserted and a
            // flag; the cut case below passes false, with everything after the position new.
            rows.rewrap(line, {at, removed, inserted.size(), true}, width, widths);
            const LineRows fresh(line, width, widths);
            ASSERT_EQ(rows_of(rows, line), rows_of(fresh, line))
                << "round " << round << ", edit " << edit << " at " << at;
        }
        // A line cut at some place: everything after it new.
        const std::size_t cut = random() % (line.size() + 1);
        line = line.substr(0, cut) + random_bytes(random, random() % 50);
        // Nothing removed or inserted is given here; the flag alone marks that the whole tail
        // changed.
        rows.rewrap(line, {cut, 0, 0, false}, width, widths);
        ASSERT_EQ(rows_of(rows, line), rows_of(LineRows(line, width, widths), line));
    }
}

TEST(LineRowsTest, AKeyTypedIntoALongLineMeasuresAFewRows) {
    std::mt19937 random(7);
    // A 2 MiB line, so rewrapping it whole would measure far more than the bound below.
    std::string line = random_bytes(random, 2 * 1024 * 1024);
    TableWidths widths;
    LineRows rows(line, 171, widths);
    for (const std::size_t at : {std::size_t{0}, line.size() / 2, line.size()}) {
        // Counting restarts so that only the rewrap is counted, not the construction before it.
        widths.measured = 0;
        line.insert(at, "x");
        rows.rewrap(line, {at, 0, 1, true}, 171, widths);
        EXPECT_LT(widths.measured, 1000u) << "typing at " << at;
    }
    // After three insertions the kept rows still equal a fresh wrap.
    EXPECT_EQ(rows_of(rows, line), rows_of(LineRows(line, 171, widths), line));
}

// Everything the layout tells of a document, for comparing two layouts.
struct Shape {
    // Per line, the byte span of each of its rows.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> rows;
    std::size_t units;
    std::size_t kept;
    bool operator==(const Shape&) const = default;
};

Shape shape_of(const RowLayout& layout, const Document& document) {
    // Units and the kept line count are compared too, so layouts that differ only in those still
    // fail.
    Shape shape{{}, layout.unit_count(), layout.kept_line_count()};
    for (std::size_t line = 0; line < document.lines().line_count(); ++line) {
        shape.rows.emplace_back();
        // rows_of is asked for every line, including short lines the layout does not keep.
        const int rows = layout.rows_of(line);
        for (int row = 0; row < rows; ++row)
            shape.rows.back().push_back(layout.row_span({line, row}));
    }
    return shape;
}

std::string random_text(std::mt19937& random, std::size_t size) {
    static const std::vector<std::string> breaks = {"\r\n", "\r", "\n"};
    std::string text;
    while (text.size() < size) {
        // Mostly short lines, now and then one the layout keeps.
        const std::size_t length = random() % 8 == 0 ? 200 + random() % 400 : random() % 40;
        // An empty line between a lone CR and a lone LF makes a CR LF pair, so breaks also join
        // across lines.
        text += random_bytes(random, length) + breaks[random() % breaks.size()];
    }
    return text;
}

TEST(RowLayoutTest, KeptRowsFollowEveryKindOfEditAsAFreshLayoutFindsThem) {
    std::mt19937 random(99);
    // Insertions include every kind of break, an LF CR pair, a pair of bytes, and 300 bytes that
    // make a line long enough to be kept.
    static const std::vector<std::string> insertions = {
        "x", "\r", "\n", "\r\n", " ", "\xD6\xD0", "ab\r\ncd", std::string(300, 'y'), "\n\r"};
    TableWidths widths;
    for (int round = 0; round < 30; ++round) {
        Document document;
        document.set_text(random_text(random, 2000));
        RowLayout layout(document, widths, 90);
        for (int step = 0; step < 30; ++step) {
            const std::size_t size = document.text().size();
            // Kind 0 appends, kind 1 undoes when there is something to undo, and every other kind
            // is a plain edit.
            const int kind = static_cast<int>(random() % 10);
            std::size_t pos = random() % (size + 1);
            std::size_t removed = 0;
            std::size_t inserted = 0;
            if (kind == 0) {  // an append
                const std::string more = insertions[random() % insertions.size()];
                document.append(more);
                pos = size;
                inserted = more.size();
            } else if (kind == 1 && document.can_undo()) {
                const auto made = document.undo();
                // The layout is told the span the undo changed, taken from what undo returns.
                pos = made->pos;
                removed = made->removed.size();
                inserted = made->inserted.size();
            } else {
                removed = std::min<std::size_t>(random() % 6, size - pos);
                const std::string more =
                    random() % 3 == 0 ? "" : insertions[random() % insertions.size()];
                document.edit(pos, removed, more, false);
                inserted = more.size();
            }
            // The layout is told about the edit after the document has changed, before the fresh
            // layout is built for comparison.
            layout.update(pos, removed, inserted);
            const RowLayout fresh(document, widths, 90);
            ASSERT_EQ(shape_of(layout, document), shape_of(fresh, document))
                << "round " << round << ", step " << step << ", kind " << kind << " at " << pos;
        }
        // A new width must give the same layout as one built at that width.
        layout.set_width(60);
        ASSERT_EQ(shape_of(layout, document), shape_of(RowLayout(document, widths, 60), document));
    }
}

TEST(RowLayoutTest, TheScrollBarsUnitsAreTheRowsOfLongLinesAndOneForAnyOtherLine) {
    const std::string long_line(1000, 'a');  // 1,000 x 7 px at 70 px: 100 rows
    Document document;
    document.set_text("short\r\n" + long_line + "\r\n" + std::string(100, 'b') + "\r\nend");
    TableWidths widths;
    const RowLayout layout(document, widths, 70);
    // 1000 x 7 = 7000 px at 70 px per row gives 100 rows.
    ASSERT_EQ(layout.rows_of(1), 100);
    // 100 x 7 = 700 px gives 10 rows.
    ASSERT_EQ(layout.rows_of(2), 10);  // wrapped, but short enough to be laid out when asked
    EXPECT_EQ(layout.kept_line_count(), 1u);
    // The kept line gives its 100 rows as units and the other three lines one each: 103.
    EXPECT_EQ(layout.unit_count(), 4u + 99u);
    const std::vector<std::pair<RowPos, std::size_t>> units = {
        {{0, 0}, 0}, {{1, 0}, 1}, {{1, 1}, 2}, {{1, 99}, 100}, {{2, 0}, 101}, {{3, 0}, 102}};
    for (const auto& [row, unit] : units) {
        EXPECT_EQ(layout.unit_of(row), unit);
        EXPECT_EQ(layout.row_at_unit(unit), row);
    }
    EXPECT_EQ(layout.unit_of({2, 5}), 101u);              // the rows of a short line share its unit
    EXPECT_EQ(layout.row_at_unit(5000), (RowPos{3, 0}));  // past the end: the last line
}

TEST(RowLayoutTest, PositionsMapToRowsAndPixelsAndBack) {
    Document document;
    document.set_text("abcd efgh\r\n\xD6\xD0x");
    TableWidths widths;
    const RowLayout layout(document, widths, 40);  // "abcd " | "efgh"
    EXPECT_EQ(layout.row_of_position(0), (RowPos{0, 0}));
    EXPECT_EQ(layout.row_of_position(5), (RowPos{0, 1}));  // before 'e': the second row
    EXPECT_EQ(layout.row_of_position(11), (RowPos{1, 0}));
    // Position 2 is after "ab", 14 px; position 7 is after "ef" in the second row, which starts at
    // 5, also 14 px.
    EXPECT_EQ(layout.x_of_position(2), 14);
    EXPECT_EQ(layout.x_of_position(7), 14);
    EXPECT_EQ(layout.x_of_position(13), 12);  // after the double-byte character
    // In "efgh", 'f' spans 7 to 14 px and 'g' spans 14 to 21, so x 15 is nearest the boundary at
    // 14, which is position 5 + 2 = 7.
    EXPECT_EQ(layout.position_in_row({0, 1}, 15), 7u);
    EXPECT_EQ(layout.position_in_row({1, 0}, 5), 11u);  // nearer the left of 中
    // The pair spans 0 to 12 px, so x 7 lies nearer its right edge, after both bytes.
    EXPECT_EQ(layout.position_in_row({1, 0}, 7), 13u);
    EXPECT_EQ(layout.position_in_row({0, 0}, 1000), 4u);  // a wrapped row ends before its blank
    // Only two rows follow (0, 0), so 2 rows on reaches (1, 0), and 10 stops at that same last
    // row.
    EXPECT_EQ(layout.rows_after({0, 0}, 2), (RowPos{1, 0}));
    EXPECT_EQ(layout.rows_after({0, 1}, 10), (RowPos{1, 0}));
    EXPECT_EQ(layout.rows_before({1, 0}, 1), (RowPos{0, 1}));
    // Going back 10 rows stops at the first row.
    EXPECT_EQ(layout.rows_before({1, 0}, 10), (RowPos{0, 0}));
}

}  // namespace
}  // namespace zerlith::edit_box
