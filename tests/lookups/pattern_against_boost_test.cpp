// The pattern object's shortcuts against Boost.Regex's plain search of all: skipping ahead to
// the bytes every match holds, tries at single points sharing Boost's limit, and searches
// Boost finishes quickly finding what Boost finds.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "plain_boost_search.h"

namespace zerlith {
namespace {

using testing::reference_search_all;
using testing::searched;

TEST(PatternObject, SkippingAheadToRequiredBytesFindsTheSameMatches) {
    // Patterns that start with "." and plain bytes are searched with a shortcut, tried only
    // where those bytes lie (one try after the other, several of them at overlapping points);
    // the matches must be those of the plain search, assertions at the skip points included.
    const std::string patterns[] = {
        "../img/pr/([0-9]+$)",
        "..b",
        ".ab",
        "ab",
        "ab*c",
        "abc?",
        "a{2}b",
        "...x+",
        "..\\bab",
        "..(?<=xa)b",
        ".(?<!y)ab",
        "^.ab",
        ".a$",
        "..ab|cd",
        "<b>a.org</b>(.*?)</span>",
        "\xb0\xa1.",
        ".\xa1"
        "b",
        "<strong>([0-9]*?)</strong>",
        "aa(b)",
        "a\\b",
    };
    const std::string texts[] = {
        "",
        "ab",
        "xab",
        "xxab yab zab",
        "../img/pr/4\r\nx ../img/pr/5",
        "..ab ab xab",
        "aab aabb abbbc ac abc",
        "yab xab",
        "\xb0\xa1\xb0\xa1"
        "b",
        "ab\r\nb\na",
        "<b>axorg</b>1</span><b>a.org</b>2</span>",
        "xxxxxxxx",
        "<strong>x</strong> <strong></strong><strong>12</strong><strong>3</strong>",
        "aaab aab",
        "a a-ab ab",
    };
    for (const std::string& pattern : patterns) {
        for (const std::string& text : texts) {
            EXPECT_EQ(searched(pattern, text), reference_search_all(pattern, text))
                << "pattern " << pattern << " text " << text;
        }
    }
}

// The tries at the required bytes share one limit of Boost's, as the engine's own scan of
// every point does: four tries that Boost allows one by one but not together end the search
// before the match at the end, as Boost's plain search gives up there.
TEST(PatternObject, TriesAtRequiredBytesShareBoostsLimit) {
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += "x" + std::string(12, 'a') + " ";
    text += "xy";
    EXPECT_THROW(reference_search_all("x(a*)*y", text), std::runtime_error);
    EXPECT_TRUE(searched("x(a*)*y", text).empty());
    const std::string one_try = "x" + std::string(12, 'a') + " xy";
    EXPECT_EQ(searched("x(a*)*y", one_try), reference_search_all("x(a*)*y", one_try));
    EXPECT_EQ(searched("x(a*)*y", one_try).size(), 1u);
}

// The pattern object's limits are for searches that would hold a worker for seconds or more:
// a search that plain Boost.Regex finishes in milliseconds, backtracking or not, finds the
// same matches through the pattern object.
TEST(PatternObject, SearchesThatBoostFinishesQuicklyFindWhatBoostFinds) {
    struct Case {
        const char* what;
        std::string pattern;
        std::string text;
    };
    const std::string blanks(100000, ' ');
    const Case cases[] = {
        {"a domain with a nested repeat, 26 a's before the bold domain",
         "<b>(a|aa)+c</b>(.*?)</span>",
         "<b>" + std::string(26, 'a') + blanks + "<b>ac</b>x</span>"},
        {"the same backtracking before each of three matches", "<b>(a|aa)+c</b>(.*?)</span>",
         "<b>" + std::string(25, 'a') + blanks + "<b>ac</b>x</span><b>" + std::string(25, 'a') +
             blanks + "<b>aac</b>y</span><b>" + std::string(25, 'a') + blanks +
             "<b>ac</b>z</span>"},
        {"nested pluses", "(x+x+)+y", std::string(18, 'x') + std::string(10000, ' ') + "xxy"},
    };
    for (const Case& c : cases) {
        const auto expected = reference_search_all(c.pattern, c.text);
        ASSERT_FALSE(expected.empty()) << c.what;
        EXPECT_EQ(searched(c.pattern, c.text), expected) << c.what;
    }
}

}  // namespace
}  // namespace zerlith
