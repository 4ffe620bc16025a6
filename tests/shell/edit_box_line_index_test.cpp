/*
 * Checks the line index against a reference that walks the text byte by byte, where CR LF is one
 * break and a lone CR or a lone LF is a break of its own. A LineIndex is filled by rebuild, or
 * kept current by update after each edit with the edit's position and its removed and inserted
 * lengths. It is queried through line_count, line_start, line_end and line_of, and each of these
 * calls is given the current text. The tests compare line starts, line ends and the line of a
 * position over fixed texts, random edits and one large text.
 */
#include "shell/edit_box/edit_box_line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zerlith::edit_box {
namespace {

// Asks the index for each line's start in turn, giving a vector that compares directly with
// plain_starts.
std::vector<std::size_t> starts_of(const LineIndex& index, std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t line = 0; line < index.line_count(); ++line) {
        starts.push_back(index.line_start(text, line));
    }
    return starts;
}

// Every line start, found byte by byte.
std::vector<std::size_t> plain_starts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For CR LF, i steps onto the LF so the next line starts after both bytes: in "a\r\nb", i
        // goes from 1 to 2 and 3 is pushed.
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (crlf)
            ++i;
        if (crlf || text[i] == '\r' || text[i] == '\n')
            starts.push_back(i + 1);
    }
    return starts;
}

std::size_t plain_line_of(const std::vector<std::size_t>& starts, std::size_t pos) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), pos) -
                                    starts.begin()) -
           1;
}

// Ends stop before a line's break: "a\r\nb" has ends {1, 4}.
struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
};

TEST(LineIndexTest, FindsLinesAtEveryKindOfLineBreak) {
    const LinesCase cases[] = {
        {"empty", "", {0}, {0}},
        {"one line", "abc", {0}, {3}},
        {"CR LF", "a\r\nb", {0, 3}, {1, 4}},
        {"lone CR", "a\rb", {0, 2}, {1, 3}},
        {"lone LF", "a\nb", {0, 2}, {1, 3}},
        {"LF CR", "\n\r", {0, 1, 2}, {0, 1, 2}},
        {"CR CR LF", "\r\r\n", {0, 1, 3}, {0, 1, 3}},
        {"break at the end", "ab\r\n", {0, 4}, {2, 4}},
        {"long line over the vector width",
         std::string(40, 'x') + "\n" + std::string(17, 'y'),
         {0, 41},
         {40, 58}},
    };
    for (const LinesCase& c : cases) {
        LineIndex index;
        index.rebuild(c.text);
        EXPECT_EQ(starts_of(index, c.text), c.starts) << c.name;
        std::vector<std::size_t> ends;
        for (std::size_t line = 0; line < index.line_count(); ++line) {
            ends.push_back(index.line_end(c.text, line));
        }
        EXPECT_EQ(ends, c.ends) << c.name;
    }
}

TEST(LineIndexTest, LineOfPositionBelongsToTheLineAfterABreak) {
    const std::string text = "ab\r\ncd\ne";
    LineIndex index;
    index.rebuild(text);
    const std::size_t expected[] = {0, 0, 0, 0, 1, 1, 1, 2, 2};
    // The loop includes text.size(), which belongs to the last line.
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        EXPECT_EQ(index.line_of(text, pos), expected[pos]) << pos;
    }
}

// Bytes are drawn from alphabet, the first text is first_size bytes long, and largest_piece caps
// both the bytes removed and the bytes inserted per edit.
struct EditsCase {
    const char* name;
    std::string alphabet;
    std::size_t first_size;
    std::size_t largest_piece;
};

// Edits kept up to date must give the lines that a byte-by-byte walk finds, whatever the
// edits: CR and LF joining and splitting at the edges, lines removed and added, edits before
// and after the previous one (the lazy shift moving both ways), texts of many short lines
// and of a few long ones (the index's marks fall due by lines or by bytes), appends.
TEST(LineIndexTest, UpdatesMatchEveryLineStartOverRandomEdits) {
    const EditsCase cases[] = {
        {"short lines", "ab\r\n\xD6", 200, 6},
        {"many short lines", "ab\r\n\xD6", 3000, 40},
        {"long lines", std::string(60, 'x') + "\r\n", 20000, 300},
        {"line breaks only", "\r\n", 2000, 70},
    };
    for (const EditsCase& c : cases) {
        // A fixed seed makes a failing step repeat on every run.
        std::mt19937 random(20240611);
        const auto random_bytes = [&](std::size_t count) {
            std::string bytes;
            for (std::size_t i = 0; i < count; ++i) {
                bytes += c.alphabet[std::uniform_int_distribution<std::size_t>(
                    0, c.alphabet.size() - 1)(random)];
            }
            return bytes;
        };
        std::string text = random_bytes(c.first_size);
        LineIndex kept;
        kept.rebuild(text);
        for (int step = 0; step < 1500; ++step) {
            // Every fifth step inserts at the very end.
            const bool append = step % 5 == 0;
            const std::size_t pos =
                append ? text.size()
                       : std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            const std::size_t removed = std::uniform_int_distribution<std::size_t>(
                0, std::min(c.largest_piece, text.size() - pos))(random);
            const std::string inserted = random_bytes(
                std::uniform_int_distribution<std::size_t>(0, c.largest_piece)(random));
            text.replace(pos, removed, inserted);
            // update is called after the text has changed and is given the new text.
            kept.update(text, pos, removed, inserted.size());

            const std::vector<std::size_t> starts = plain_starts(text);
            // ASSERT stops at the first wrong step, since later steps build on it.
            ASSERT_EQ(kept.line_count(), starts.size()) << c.name << " step " << step;
            ASSERT_EQ(starts_of(kept, text), starts) << c.name << " step " << step;
            for (int probe = 0; probe < 8; ++probe) {
                const std::size_t at =
                    std::uniform_int_distribution<std::size_t>(0, text.size())(random);
                ASSERT_EQ(kept.line_of(text, at), plain_line_of(starts, at))
                    << c.name << " step " << step << " at " << at;
            }
        }
        // A fresh rebuild of the final text must agree with the reference too.
        LineIndex rebuilt;
        rebuilt.rebuild(text);
        EXPECT_EQ(starts_of(rebuilt, text), plain_starts(text)) << c.name;
    }
}

// The index holds a small part of what one entry per line would take.
TEST(LineIndexTest, AHistoryOfShortLinesTakesFewMarks) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += " PR：" + std::to_string(i) + "\r\n";
    LineIndex index;
    index.rebuild(text);
    // 100000 line breaks give 100001 lines, the last one empty after the final CR LF.
    EXPECT_EQ(index.line_count(), 100001U);
    // At most one mark for every 16 lines.
    EXPECT_LE(index.mark_count(), index.line_count() / 16);
}

}  // namespace
}  // namespace zerlith::edit_box
