#include "lookups/pattern.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

namespace zerlith::pattern_work {

// The states of the engine that the search of all under way on this thread may still visit.
thread_local std::ptrdiff_t states_left = 0;

// A search of all visits at most the greater of these. The table's patterns take at most
// about one state per byte (a lazy group run over all of a 217 KB page), so every real page
// is searched as before; the bound is 15 ms of work for a page up to 64 KB, 8 s for 32 MiB.
constexpr std::ptrdiff_t kStatesAtLeast = 1'000'000;
constexpr std::ptrdiff_t kStatesPerByte = 16;

std::ptrdiff_t saturating_product(std::ptrdiff_t a, std::ptrdiff_t b) {
    std::ptrdiff_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::ptrdiff_t>::max()
                                                  : product;
}

std::ptrdiff_t saturating_sum(std::ptrdiff_t a, std::ptrdiff_t b) {
    std::ptrdiff_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::ptrdiff_t>::max() : sum;
}

}  // namespace zerlith::pattern_work

// Boost.Regex gives up a search once it has visited more states than it allows itself: the
// greater of S²·N and min(N², 100 million), for a pattern of S bytes and N bytes of text. A
// pattern made from a long domain makes S²·N no bound at all: the 百度快照 pattern of a
// 300-byte domain with nested repeats takes about 2 ms per byte of page (minutes for a
// search result page, most of a day for the 32 MiB a fetch may bring), and each next search
// of a search of all starts afresh. So every search of the pattern object keeps Boost's own
// limit, but never more than its search of all has left, and pays for what it visited; the
// matcher is built here for the object's own traits type, with these two members replaced.
namespace boost::BOOST_REGEX_DETAIL_NS {

using ZerlithMatcher =
    perl_matcher<const char*, std::allocator<sub_match<const char*>>, zerlith::PatternTraits>;

template <>
void ZerlithMatcher::estimate_max_state_count(std::random_access_iterator_tag*) {
    using zerlith::pattern_work::saturating_product;
    using zerlith::pattern_work::saturating_sum;
    constexpr std::ptrdiff_t k = 100000;  // as Boost adds
    const std::ptrdiff_t text = std::max<std::ptrdiff_t>(last - base, 1);
    const auto pattern = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(re.size()), 1);
    const std::ptrdiff_t by_pattern =
        saturating_sum(saturating_product(saturating_product(pattern, pattern), text), k);
    const std::ptrdiff_t by_text = std::min<std::ptrdiff_t>(
        saturating_sum(saturating_product(text, text), k), BOOST_REGEX_MAX_STATE_COUNT);
    max_state_count = std::min(std::max(by_pattern, by_text),
                               std::max<std::ptrdiff_t>(zerlith::pattern_work::states_left, 0));
}

template <>
bool ZerlithMatcher::find() {
    const bool found = find_imp();
    zerlith::pattern_work::states_left -= state_count;
    return found;
}

}  // namespace boost::BOOST_REGEX_DETAIL_NS

namespace zerlith {

namespace {

std::string_view up_to_first_zero(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

SearchResult to_search_result(const boost::cmatch& match, const char* text_begin) {
    SearchResult result;
    result.groups.reserve(match.size());
    for (std::size_t i = 0; i < match.size(); ++i) {
        SearchResult::Group group;
        group.matched = match[static_cast<int>(i)].matched;
        if (group.matched) {
            group.start = static_cast<std::size_t>(match[static_cast<int>(i)].first - text_begin);
            group.length = static_cast<std::size_t>(match[static_cast<int>(i)].length());
        }
        result.groups.push_back(group);
    }
    return result;
}

bool is_pattern_syntax(char c) {
    return c != '\0' && std::strchr(".[]{}()\\*+?|^$", c) != nullptr;
}

bool is_quantifier(std::string_view pattern, std::size_t at) {
    return at < pattern.size() && std::strchr("*+?{", pattern[at]) != nullptr;
}

// White space as Boost's traits class it in the "C" locale.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Boost.Regex 1.74 (Debian 12's) never returns from compiling a possessive repeat ("*+",
// "++", "?+", "{2}+") that a "(?#...)" comment follows, directly or past blanks under (?x):
// its parser loops on the byte after the comment (boostorg/regex issue 140, fixed in 1.77).
// A domain goes into the 百度快照 pattern as it is, so any such text can reach it. The check
// reads the text only: every "+" followed, past blanks, by "(?#" counts, also the rare one
// that is a literal (escaped or in a set); the pattern is refused as one that does not
// compile, and finds nothing.
bool hangs_boost_parser(std::string_view pattern) {
    for (std::size_t at = pattern.find('+'); at != std::string_view::npos;
         at = pattern.find('+', at + 1)) {
        std::size_t next = at + 1;
        while (next < pattern.size() && is_blank(pattern[next]))
            ++next;
        if (pattern.substr(next).starts_with("(?#"))
            return true;
    }
    return false;
}

}  // namespace

std::optional<PatternObject::RequiredBytes> PatternObject::required_bytes_of(
    std::string_view pattern) {
    // An alternation anywhere may make any branch the match; such patterns get no shortcut.
    if (pattern.find('|') != std::string_view::npos)
        return std::nullopt;
    std::size_t at = 0;
    while (at < pattern.size() && pattern[at] == '.' && !is_quantifier(pattern, at + 1))
        ++at;
    RequiredBytes required{.offset = at, .bytes = {}};
    while (at < pattern.size() && !is_pattern_syntax(pattern[at]))
        required.bytes.push_back(pattern[at++]);
    // A quantifier binds to the byte before it, which then need not be there.
    if (is_quantifier(pattern, at) && !required.bytes.empty())
        required.bytes.pop_back();
    if (required.bytes.empty())
        return std::nullopt;
    return required;
}

bool PatternObject::create(std::string_view pattern) {
    regex_.reset();
    required_.reset();
    const std::string_view source = up_to_first_zero(pattern);
    if (hangs_boost_parser(source))
        return false;
    try {
        regex_.emplace(source.begin(), source.end(), boost::regex::perl);
        required_ = required_bytes_of(source);
        return true;
    } catch (const std::exception&) {
        regex_.reset();
        return false;
    }
}

std::vector<SearchResult> PatternObject::search_all(std::string_view text) const {
    std::vector<SearchResult> results;
    const std::string_view searched = up_to_first_zero(text);
    if (!regex_ || searched.empty())
        return results;

    const char* const begin = searched.data();
    const char* const end = begin + searched.size();
    const char* start = begin;
    pattern_work::states_left =
        std::max(pattern_work::kStatesAtLeast,
                 pattern_work::saturating_product(pattern_work::kStatesPerByte,
                                                  static_cast<std::ptrdiff_t>(searched.size())));
    try {
        boost::cmatch match;
        while (true) {
            const char* from = start;
            boost::match_flag_type flags = boost::match_default;
            if (required_) {
                const std::string_view rest(start, static_cast<std::size_t>(end - start));
                const std::size_t found = rest.find(required_->bytes, required_->offset);
                if (found == std::string_view::npos)
                    break;
                from = start + (found - required_->offset);
                // No match starts before `from`; the engine still sees `start` as the
                // beginning of the text, for "^", "\b" and look-behind alike.
                if (from != start)
                    flags |= boost::match_prev_avail;
            }
            if (!boost::regex_search(from, end, match, *regex_, flags, start))
                break;
            results.push_back(to_search_result(match, begin));
            if (match[0].second == start)
                break;
            start = match[0].second;
        }
    } catch (...) {
        // Boost.Regex's complexity and memory limits, and the work bound above, end the
        // search; earlier matches count.
    }
    return results;
}

Text group_text(const SearchResult& result, std::string_view text, std::size_t n) {
    if (n >= result.groups.size())
        return {};
    const SearchResult::Group& group = result.groups[n];
    if (!group.matched || group.length == 0 || group.start >= text.size())
        return {};
    return bytes_to_text(text.substr(group.start, group.length));
}

}  // namespace zerlith
