/*
 * Checks the conversions between GBK bytes and screen text against tables of named cases. Decoding
 * replaces each byte that cannot start or finish a character with U+FFFD and keeps the rest. One
 * encoder refuses text that has no GBK form, and another puts a question mark in place of each
 * such character. A last test decodes every two-byte string with the edit box's own stepping
 * decoder and requires the same text as gbk_to_screen.
 */
#include "shell/qt/screen_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>

#include "shell/edit_box/edit_box_gbk_chars.h"

// Readable failure messages for the shown text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace zerlith {
namespace {

// One decoding case: the GBK bytes in and the text expected on screen, with a name for the failure
// message.
struct DecodeCase {
    const char* name;
    std::string gbk;
    QString screen;
};

TEST(ScreenTextTest, DecodesGbkAndReplacesEachOffendingByte) {
    const DecodeCase cases[] = {
        {"empty", "", u""_qs},
        {"ascii", "abc 123", u"abc 123"_qs},
        {"double-byte", "\xD6\xD0\xCE\xC4", u"中文"_qs},
        {"trail byte in ascii range", "\x81\x40", u"丂"_qs},
        {"line ends kept", "a\r\nb\rc\nd", u"a\r\nb\rc\nd"_qs},
        {"0x80 is the euro sign", "a\x80z", u"a€z"_qs},
        {"0xFF alone", "a\xFFz", u"a\uFFFDz"_qs},
        {"0xFF twice", "\xFF\xFF", u"\uFFFD\uFFFD"_qs},
        {"lead byte cut off at the end", "ab\x81", u"ab\uFFFD"_qs},
        {"lead byte before a line break", "\x81\r\n", u"\uFFFD\r\n"_qs},
        {"invalid pair then valid text", "\x81\x7F\xD6\xD0", u"\uFFFD\x7F中"_qs},
    };
    for (const DecodeCase& c : cases) {
        // The case name follows each failed EXPECT, so one failing row is identified among the
        // others.
        EXPECT_EQ(gbk_to_screen(c.gbk), c.screen) << c.name;
    }
}

struct EncodeCase {
    const char* name;
    QString screen;
    // nullopt for the cases where screen_to_gbk must refuse the text, not convert part of it.
    std::optional<Text> gbk;
};

TEST(ScreenTextTest, EncodesToGbkOrRefuses) {
    const EncodeCase cases[] = {
        {"empty", u""_qs, Text{}},
        {"ascii and line ends", u"a\r\nb"_qs, Text("a\r\nb")},
        {"chinese", u"中文"_qs, Text("\xD6\xD0\xCE\xC4")},
        {"full-width colon", u"："_qs, Text("\xA3\xBA")},
        {"emoji has no GBK form", u"a\U0001F600"_qs, std::nullopt},
        {"lone surrogate", QString(QChar(0xD800)), std::nullopt},
        {"euro sign", u"€"_qs, Text("\x80")},
        {"ends before U+0000", QString::fromUtf16(u"ab\0cd", 5), Text("ab")},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(screen_to_gbk(c.screen), c.gbk) << c.name;
    }
}

struct ReadCase {
    const char* name;
    QString screen;
    Text gbk;
};

// Unlike screen_to_gbk, this never refuses: a surrogate pair such as U+1F600 gives one '?', and so
// does a lone surrogate.
TEST(ScreenTextTest, EncodesEachCharacterWithoutAGbkFormAsOneQuestionMark) {
    const ReadCase cases[] = {
        {"empty", u""_qs, Text{}},
        {"gbk", u"甲a"_qs,
         Text("\xBC\xD7"
              "a")},
        {"replacement character", u"a\uFFFDb"_qs, Text("a?b")},
        {"outside the BMP", u"\U0001F600甲"_qs, Text("?\xBC\xD7")},
        {"two in a row", u"\U0001F600\u0E01"_qs, Text("??")},
        {"lone high surrogate", QString(QChar(0xD800)) + u"b"_qs, Text("?b")},
        {"lone low surrogate at the end", u"a"_qs + QString(QChar(0xDC00)), Text("a?")},
        {"line ends kept", u"\u0E01\r\n\n\r"_qs, Text("?\r\n\n\r")},
        {"ends before U+0000", QString::fromUtf16(u"\u0E01b\0cd", 5), Text("?b")},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(screen_to_gbk_or_question_marks(c.screen), c.gbk) << c.name;
    }
}

// The edit box paints with its own per-character table; it must show every byte pair the
// way the conversion at the screen boundary does.
TEST(ScreenTextTest, EditBoxCharactersAgreeWithScreenConversionForEveryBytePair) {
    // Counts every disagreeing pair but reports only the first five, so a wrong table cannot flood
    // the output.
    int mismatches = 0;
    // Both bytes run from 1 to 255, leaving out the zero byte: 255 × 255 = 65025 pairs.
    for (int first = 1; first < 256; ++first) {
        for (int second = 1; second < 256; ++second) {
            const std::string bytes = {static_cast<char>(first), static_cast<char>(second)};
            QString stepped;
            // Advances by the length decode_char reports, so a pair decodes either as one
            // character or as two.
            for (std::size_t pos = 0; pos < bytes.size();) {
                const edit_box::DecodedChar decoded = edit_box::decode_char(bytes, pos);
                stepped.append(QChar(decoded.code));
                pos += decoded.length;
            }
            // Thanks to &&, the count grows only on a mismatch; those after the fifth are counted
            // silently.
            if (stepped != gbk_to_screen(bytes) && ++mismatches <= 5) {
                ADD_FAILURE() << std::hex << first << " " << second;
            }
        }
    }
    // Fails with the full total, including the mismatches not reported one by one.
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace zerlith
