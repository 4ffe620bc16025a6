/*
 * Checks utf8_to_gbk_by_character against a whole-text iconv conversion used as the reference. For
 * each input it must either give exactly iconv's bytes, or give nothing when iconv also refuses
 * the whole text. The table covers ASCII, mixed text, zero bytes and each kind of malformed or
 * unconvertible UTF-8. A last test feeds every convertible character of the Basic Multilingual
 * Plane, built by utf8_of, through both paths.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "lookups/gbk_by_character.h"
#include "lookups/iconv_descriptor.h"

namespace zerlith {
namespace {

using namespace std::string_literals;

// The whole text through one iconv call, as the page conversion did it before: nothing on an
// error, as utf8_to_gbk.
std::optional<std::string> whole_through_iconv(const std::string& utf8) {
    IconvDescriptor descriptor("GBK", "UTF-8");
    // The buffer starts at twice the input size plus 16. convert_growing reports the bytes it
    // filled in written, and the string is cut to that length afterwards.
    std::string out(utf8.size() * 2 + 16, '\0');
    // iconv's interface takes a char** for its input even though it only reads from it, hence the
    // const_cast.
    char* in_ptr = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    std::size_t written = 0;
    // An unusable descriptor or a failed conversion gives nullopt, never a partial result.
    if (!descriptor.valid() || !descriptor.convert_growing(&in_ptr, &in_left, out, written))
        return std::nullopt;
    out.resize(written);
    return out;
}

// Encodes in one to three bytes, so it is only right below 0x10000; for example, 0x100 gives C4
// 80. Surrogates would come out encoded as well, so the caller skips them.
std::string utf8_of(std::uint32_t code_point) {
    std::string s;
    if (code_point < 0x80) {
        s += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        s += static_cast<char>(0xC0 | (code_point >> 6));
        s += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (code_point >> 12));
        s += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return s;
}

struct ByCharacterCase {
    const char* what;
    std::string utf8;
    bool converted;  // false: left to iconv whole
};

void PrintTo(const ByCharacterCase& c, std::ostream* out) {
    *out << c.what;
}

class Utf8ToGbkByCharacter : public ::testing::TestWithParam<ByCharacterCase> {};

TEST_P(Utf8ToGbkByCharacter, GivesIconvsBytesOrLeavesTheTextToIt) {
    const ByCharacterCase& c = GetParam();
    const std::optional<std::string> by_character = utf8_to_gbk_by_character(c.utf8);
    // If the two sides disagree on whether there is a value, the case stops here, before the byte
    // comparison.
    ASSERT_EQ(by_character.has_value(), c.converted);
    if (by_character) {
        EXPECT_EQ(by_character, whole_through_iconv(c.utf8));
    } else {
        // nullopt from the per-character path is correct only when whole-text iconv fails on the
        // same input.
        EXPECT_EQ(whole_through_iconv(c.utf8), std::nullopt) << "iconv converts it whole";
    }
}

// Refused inputs: overlong forms, surrogates, code points above U+10FFFF, bytes that never occur
// in UTF-8, stray continuation bytes, sequences cut off at the end or before ASCII, and characters
// with no GBK form. The zero-byte case uses an s literal so the embedded NULs stay in the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToGbkByCharacter,
    ::testing::Values(
        ByCharacterCase{"ascii shorter than a block", "abc", true},
        ByCharacterCase{"ascii blocks, chinese, a short ascii tail",
                        "<div class=\"r\">\xe7\x99\xbe\xe5\xba\xa6\xef\xbc\x9a 12,345</b>", true},
        ByCharacterCase{"two-byte character", "caf\xc3\xa9", true},
        ByCharacterCase{"zero bytes", "a\0\xe7\x99\xbe\0b"s, true},
        ByCharacterCase{"overlong two-byte form", "a\xc0\xaf", false},
        ByCharacterCase{"overlong three-byte form", "\xe0\x80\xaf", false},
        ByCharacterCase{"surrogate code point", "\xed\xa0\x80", false},
        ByCharacterCase{"above U+10FFFF", "\xf4\x90\x80\x80", false},
        ByCharacterCase{"byte never in UTF-8", "ab\xf5\x80\x80\x80", false},
        ByCharacterCase{"stray continuation byte", "\xe7\x99\xbe\x99", false},
        ByCharacterCase{"cut off at the end", "ab\xe7\x99", false},
        ByCharacterCase{"cut off before ascii",
                        "\xe7\x99"
                        "abcdefgh",
                        false},
        ByCharacterCase{"four-byte character without a GBK form", "a\xf0\x9f\x98\x80", false},
        ByCharacterCase{"hangul, without a GBK form", "a\xed\x95\x9c", false}));

// Every character of the Basic Multilingual Plane that iconv converts, each between ASCII
// bytes and all in one text: the same bytes as iconv gives for the whole.
TEST(Utf8ToGbkByCharacter, EveryConvertibleCharacterGivesIconvsBytes) {
    std::string utf8;
    int convertible = 0;
    // Code point 0 is never tried.
    for (std::uint32_t code_point = 1; code_point < 0x10000; ++code_point) {
        if (code_point >= 0xD800 && code_point < 0xE000)
            continue;  // surrogates: not characters
        const std::string character = utf8_of(code_point);
        // A character that iconv refuses on its own must also be refused by the per-character
        // path, and it is left out of the combined text.
        if (!whole_through_iconv(character)) {
            EXPECT_EQ(utf8_to_gbk_by_character(character), std::nullopt) << code_point;
            continue;
        }
        ++convertible;
        utf8 += character;
        // An "x" follows only code points divisible by 3, such as 3, 6 and 9, so some characters
        // sit directly next to each other and others are separated by an ASCII byte.
        utf8 += code_point % 3 == 0 ? "x" : "";
    }
    EXPECT_GT(convertible, 20000);  // GBK's repertoire
    // The combined text is compared as one string, so it checks how characters join, not just each
    // one alone.
    EXPECT_EQ(utf8_to_gbk_by_character(utf8), whole_through_iconv(utf8));
}

}  // namespace
}  // namespace zerlith
