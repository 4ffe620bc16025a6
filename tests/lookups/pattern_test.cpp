#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lookups/pattern.h"
#include "lookups/thread_cpu_time.h"
#include "plain_boost_search.h"
#include "support/gbk.h"

namespace zerlith {
namespace {

using namespace std::string_literals;
using testing::reference_search_all;
using testing::searched;

// Ends the (death test's child) process with code 124 after the time, from a thread of its
// own, should the work at hand not end by then. The time is the wall clock's and generous: it
// only keeps a hang from holding the test, whatever else the machine is busy with.
constexpr std::chrono::seconds kHangLimit{120};
void end_process_after(std::chrono::seconds limit) {
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        std::_Exit(124);
    }).detach();
}

struct Span {
    std::size_t start;
    std::size_t length;
    bool operator==(const Span&) const = default;
};

std::vector<Span> whole_matches(const std::string& pattern, const std::string& text) {
    PatternObject p;
    p.create(pattern);
    std::vector<Span> spans;
    for (const SearchResult& r : p.search_all(text)) {
        spans.push_back({r.groups.at(0).start, r.groups.at(0).length});
    }
    return spans;
}

std::string first_group(const std::string& pattern, const std::string& text) {
    PatternObject p;
    p.create(pattern);
    const auto results = p.search_all(text);
    return results.empty() ? "<no match>" : group_text(results.front(), text, 1);
}

// A search of all for at most n matches gives the first n of the whole search of all.
TEST(PatternObject, SearchForAtMostSomeMatchesGivesTheFirstOfAll) {
    const std::pair<std::string, std::string> cases[] = {
        {"a", "banana"},
        {"(b|ab)", "xab ab b"},
        {"x*", "axxb"},
        {"<strong>([0-9]*?)</strong>", "<strong>x</strong><strong>1</strong><strong></strong>"},
        {"\\d+", "no digits"},
    };
    for (const auto& [pattern, text] : cases) {
        PatternObject p;
        ASSERT_TRUE(p.create(pattern));
        const std::vector<SearchResult> all = p.search_all(text);
        for (std::size_t most = 0; most <= all.size() + 1; ++most) {
            const std::vector<SearchResult> first = p.search_all(text, most);
            ASSERT_EQ(first.size(), std::min(most, all.size())) << pattern << " " << most;
            for (std::size_t i = 0; i < first.size(); ++i) {
                EXPECT_EQ(first[i].groups.at(0).start, all[i].groups.at(0).start);
                EXPECT_EQ(first[i].groups.at(0).length, all[i].groups.at(0).length);
            }
        }
    }
}

TEST(PatternObject, CompileFailureLeavesTheObjectEmptyAndFindingNothing) {
    PatternObject p;
    EXPECT_FALSE(p.create("<b>a(b</b>(.*?)</span>"));
    EXPECT_FALSE(p.compiled());
    EXPECT_TRUE(p.search_all("<b>a(b</b>x</span>").empty());
    EXPECT_FALSE(p.create("[abc"));
    EXPECT_TRUE(p.create("abc"));
    EXPECT_TRUE(p.compiled());
}

// Boost.Regex 1.74 never returns from compiling a possessive repeat that a "(?#...)" comment
// follows (boostorg/regex issue 140); the 百度快照 pattern takes any domain as it is. Each
// pattern is compiled in a child process that ends if the compile hangs.
TEST(PatternObjectDeathTest, APossessiveRepeatBeforeACommentIsRefusedInsteadOfCompiledForEver) {
    const std::string patterns[] = {
        "1?+(?#)1",
        "<b>\xc8"
        "b*+(?#\xb9\xfb{</b>(.*?)</span>",  // found by the 百度快照 fuzzer
        "<b>a.com++(?#x)(?#y)</b>(.*?)</span>",
        "(?x)a{2}+ \t(?#x)b",
        "a*?+(?#c)b",       // lazy, then possessive
        "(?x)a* + (?#c)b",  // under (?x) the blank before the "+" does not count
        "\\x{41}++(?#c)b",  // an escape with braces, then a possessive repeat
    };
    for (const std::string& pattern : patterns) {
        EXPECT_EXIT(
            {
                end_process_after(kHangLimit);
                PatternObject p;
                const bool compiled = p.create(pattern);
                std::_Exit(!compiled && !p.compiled() && p.search_all("1?1").empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << pattern;
    }
}

// A long pattern made Boost's own complexity limit (pattern bytes squared times text bytes)
// no bound: the 百度快照 pattern of a 307-byte domain with nested repeats took 11 s on a
// 5 KB page, and a search of all gave every next search a fresh limit. Each search of all
// runs in a child process and must end within a few times the one second of processor time
// that bounds it: measured on its own thread, so a busy machine does not change the outcome.
TEST(PatternObjectDeathTest, ASearchOfAllEndsWithinItsWorkBound) {
    struct Case {
        std::string pattern;
        std::string text;
        std::size_t most_matches;
    };
    std::string repeated;
    for (int i = 0; i < 2000; ++i)
        repeated += std::string(18, 'x') + "z";
    const Case cases[] = {
        // One search whose limit grows with the square of the pattern: no match, no end.
        {"<b>(x+x+)+" + std::string(300, 'y') + "</b>(.*?)</span>", "<b>" + std::string(20000, 'x'),
         0},
        // Every search finds its match within Boost's limit, after backtracking at each x.
        {"(x+x+)+y|z", repeated, 1999},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                end_process_after(kHangLimit);
                PatternObject p;
                if (!p.create(c.pattern))
                    std::_Exit(2);
                const auto started = thread_cpu_time();
                const std::size_t matches = p.search_all(c.text).size();
                if (thread_cpu_time() - started > std::chrono::seconds(5))
                    std::_Exit(3);
                std::_Exit(matches <= c.most_matches ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.pattern.substr(0, 20);
    }
}

TEST(PatternObject, PossessiveRepeatsAndCommentsApartStillCompile) {
    EXPECT_EQ(whole_matches("a++b", "aab"), (std::vector<Span>{{0, 3}}));
    EXPECT_EQ(whole_matches("(?#c)a*+b", "aab"), (std::vector<Span>{{0, 3}}));
    EXPECT_EQ(whole_matches("a+(?=b)", "aab"), (std::vector<Span>{{0, 2}}));
}

TEST(PatternObject, NeverCompiledOrEmptyTextGivesNoMatches) {
    PatternObject never;
    EXPECT_TRUE(never.search_all("anything").empty());
    PatternObject p;
    p.create("x*");
    EXPECT_TRUE(p.search_all("").empty());
}

TEST(PatternObject, SearchAllFindsEachMatchInTextOrderWithAbsoluteOffsets) {
    EXPECT_EQ(whole_matches("a.", "xa1ya2a3"), (std::vector<Span>{{1, 2}, {4, 2}, {6, 2}}));
}

TEST(PatternObject, EachNextSearchTreatsItsStartAsTheBeginningOfTheText) {
    // "^a" matches again at the point where the previous match ended.
    EXPECT_EQ(whole_matches("^a", "aab"), (std::vector<Span>{{0, 1}, {1, 1}}));
}

TEST(PatternObject, StopsWhenAMatchEndsAtTheBeginning) {
    // The empty match at the start ends the search: no endless loop, one result.
    EXPECT_EQ(whole_matches("x*", "abc"), (std::vector<Span>{{0, 0}}));
    EXPECT_EQ(whole_matches("b*", "bba"), (std::vector<Span>{{0, 2}, {2, 0}}));
}

TEST(PatternObject, SearchesOnlyUpToTheFirstZeroByte) {
    EXPECT_TRUE(whole_matches("tail", "head\0tail"s).empty());
    EXPECT_EQ(whole_matches("ad", "head\0tail"s).size(), 1u);
}

TEST(PatternObject, ErrorDuringSearchKeepsEarlierMatches) {
    // Catastrophic backtracking after one good match: Boost gives up on the second search.
    const std::string text = "ok!" + std::string(40, 'a');
    PatternObject p;
    ASSERT_TRUE(p.create("ok!|(a+)+b"));
    const auto results = p.search_all(text);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].groups[0].start, 0u);
}

struct MatchCase {
    const char* what;
    std::string pattern;
    std::string text;
    std::string group1;  // "<no match>" when nothing matches
};

// Names the case in test output and in ctest.
void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.what;
}

class BoostDefaults : public ::testing::TestWithParam<MatchCase> {};

TEST_P(BoostDefaults, MatchByteWiseAsTheLookupsRelyOn) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(first_group(c.pattern, c.text), c.group1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoostDefaults,
    ::testing::Values(
        MatchCase{"dot matches CR, LF and FF", "a(...)b", "a\r\n\fb", "\r\n\f"},
        MatchCase{"lazy group takes the shortest", "<(.*?)>", "<1><2>", "1"},
        MatchCase{"dollar before CR LF", "pr/([0-9]+$)", "pr/4\r\nx", "4"},
        MatchCase{"dollar at the end of the text", "pr/([0-9]+$)", "pr/7", "7"},
        MatchCase{"dollar before LF", "pr/([0-9]+$)", "pr/3\nx", "3"},
        MatchCase{"no dollar before other text", "pr/([0-9]+$)", "pr/4.gif", "<no match>"},
        MatchCase{"dollar never between CR and LF", "a(\r$)", "a\r\n", "<no match>"},
        MatchCase{"digits are ascii only", "([0-9]+)",
                  "\xa3\xb1"
                  "5",
                  "5"},
        MatchCase{"case-sensitive", "(A)", "a", "<no match>"},
        MatchCase{"leftmost wins", "(b|ab)", "xab", "ab"},
        MatchCase{"match may begin inside a double-byte character", "(\xbc.)", "\xd4\xbc\xb0\xa1",
                  "\xbc\xb0"},
        MatchCase{"empty group", "<strong>([0-9]*?)</strong>", "<strong></strong>", ""}));

// Only a possessive repeat before a comment hangs Boost's parser: a plain repeat, or a "+"
// that is a literal, before a comment compiles and matches as Boost has it.
TEST(PatternObject, APlusBeforeACommentThatIsNoPossessiveRepeatCompiles) {
    struct Case {
        std::string pattern;
        std::string text;
    };
    const Case cases[] = {
        {"a+(?#c)b", "xaab"},
        {"a+ (?#c)b", "aa b"},
        {"(?x)a+ (?#c) b", "aab"},
        {"\\++(?#c)b", "a++b"},
        {"[+](?#c)b", "+b"},
        {"a{2}(?#c)b", "aaab"},
        {"<b>a+(?#c).com</b>(.*?)</span>", "<b>aa.com</b>x</span>"},
    };
    for (const Case& c : cases) {
        const auto expected = reference_search_all(c.pattern, c.text);
        ASSERT_FALSE(expected.empty()) << c.pattern;
        EXPECT_EQ(searched(c.pattern, c.text), expected) << c.pattern;
    }
}

TEST(GroupText, CopiesTheGroupOrGivesEmpty) {
    SearchResult r;
    r.groups = {{0, 5, true}, {1, 3, true}, {0, 0, false}, {4, 0, true}};
    const std::string text = "abcdef";
    EXPECT_EQ(group_text(r, text, 0), "abcde");
    EXPECT_EQ(group_text(r, text, 1), "bcd");
    EXPECT_EQ(group_text(r, text, 2), "");  // did not take part
    EXPECT_EQ(group_text(r, text, 3), "");  // empty
    EXPECT_EQ(group_text(r, text, 9), "");  // no such group
    EXPECT_EQ(group_text(SearchResult{}, text, 1), "");
}

TEST(GroupText, NonParticipatingGroupInARealMatch) {
    PatternObject p;
    ASSERT_TRUE(p.create("(x)?(y)"));
    const auto results = p.search_all("y");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].groups[1].matched);
    EXPECT_EQ(group_text(results[0], "y", 1), "");
    EXPECT_EQ(group_text(results[0], "y", 2), "y");
}

}  // namespace
}  // namespace zerlith
