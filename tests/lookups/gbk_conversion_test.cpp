/*
 * Checks that utf8_to_gbk converts a correct UTF-8 text completely, and gives "" for the whole
 * text when any sequence is malformed or any character has no GBK form. Table cases fix single
 * characters, zero bytes and the failure kinds. One large page checks that long input is converted
 * completely, and four threads converting at once check that calls do not disturb each other.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <ostream>

#include <thread>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "support/gbk.h"

namespace zerlith {
namespace {

using testing::hex_bytes;
using namespace std::string_literals;

// glibc's GBK is code page 936 and has the euro sign; GNU libiconv's GBK (the Windows build's
// converter, which defines _LIBICONV_VERSION) has none, and empties such a page.
#ifdef _LIBICONV_VERSION
const char* const kEuroSignInGbk = "";
#else
const char* const kEuroSignInGbk = "\x80";
#endif

struct ConversionCase {
    const char* what;
    std::string utf8;
    std::string expected_gbk;
};

// Names the case in test output and in ctest.
void PrintTo(const ConversionCase& c, std::ostream* out) {
    *out << c.what;
}

class Utf8ToGbk : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Utf8ToGbk, ConvertsWholeOrNothing) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(utf8_to_gbk(c.utf8), c.expected_gbk) << c.what;
}

// Failure and empty input both give "", so the "empty" case only shows that "" converts to "". The
// zero-byte case uses s literals so the NUL stays inside both strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToGbk,
    ::testing::Values(
        ConversionCase{"ascii", "abc 123", "abc 123"},
        ConversionCase{"chinese", "\xe7\x99\xbe\xe5\xba\xa6", hex_bytes("b0 d9 b6 c8")},  // 百度
        ConversionCase{"full-width colon", "\xef\xbc\x9a", hex_bytes("a3 ba")},
        ConversionCase{"zero bytes convert like others", "a\0b"s, "a\0b"s},
        ConversionCase{"empty", "", ""},
        ConversionCase{"stray byte anywhere empties all", "\xe7\x99\xbe\xff\xe5\xba\xa6", ""},
        ConversionCase{"sequence cut off at the end", "ab\xe7\x99", ""},
        ConversionCase{"character without a GBK form", "a\xf0\x9f\x98\x80", ""},  // emoji
        ConversionCase{"euro sign, as the converter has it", "\xe2\x82\xac", kEuroSignInGbk},
        ConversionCase{"overlong encoding", "\xc0\xaf", ""},
        ConversionCase{"surrogate code point", "\xed\xa0\x80", ""}));

TEST(Utf8ToGbk, LargePageConvertsCompletely) {
    std::string utf8;
    std::string gbk;
    // 100,000 rounds of a three-byte character and "x" make 400,000 UTF-8 bytes, which must come
    // out as 300,000 GBK bytes.
    for (int i = 0; i < 100000; ++i) {
        utf8 +=
            "\xe7\x99\xbe"
            "x";
        gbk +=
            "\xb0\xd9"
            "x";
    }
    EXPECT_EQ(utf8_to_gbk(utf8), gbk);
}

TEST(Utf8ToGbk, ConcurrentConversionsDoNotDisturbEachOther) {
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                // Thread t gets the cut-off input whenever (i + t) % 3 == 0. Good and failing
                // calls are therefore interleaved at different steps in each thread, and any state
                // carried between conversions would show up as a wrong result.
                const bool bad = (i + t) % 3 == 0;
                const std::string out = utf8_to_gbk(bad ? "\xe7\x99" : "\xe7\x99\xbe");
                if (out != (bad ? "" : "\xb0\xd9"))
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace zerlith
