#include "lookups/pattern.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

#include "lookups/thread_cpu_time.h"

namespace zerlith::pattern_work {

// What one search of the pattern object may visit of the engine's states before it has to
// look at the clock again, and what became of it. Set and read by search_all on its own
// thread, around each call into Boost.
struct Slice {
    std::ptrdiff_t states = 0;
    bool is_the_limit = false;  // smaller than Boost's own limit for that search
    bool ran_out = false;       // the search ended because the slice was used up
    std::ptrdiff_t visited = 0;
    // A search made of tries at single points (see search_all): Boost's own limit of the
    // first try holds for all of them together, as it holds for a search over all points.
    bool in_tries = false;
    std::ptrdiff_t tries_limit = -1;  // set by the first try
    std::ptrdiff_t tries_spent = 0;   // the states the earlier tries visited
};
thread_local Slice slice;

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
// of a search of all starts afresh. So a search of the pattern object keeps Boost's own
// limit but stops first at the end of its slice, where search_all looks at the clock; the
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
    std::ptrdiff_t boosts_own = std::max(by_pattern, by_text);
    zerlith::pattern_work::Slice& slice = zerlith::pattern_work::slice;
    if (slice.in_tries) {
        if (slice.tries_limit < 0)
            slice.tries_limit = boosts_own;
        boosts_own = std::max<std::ptrdiff_t>(slice.tries_limit - slice.tries_spent, 0);
    }
    slice.is_the_limit = slice.states < boosts_own;
    max_state_count = slice.is_the_limit ? std::max<std::ptrdiff_t>(slice.states, 0) : boosts_own;
}

template <>
bool ZerlithMatcher::find() {
    zerlith::pattern_work::Slice& slice = zerlith::pattern_work::slice;
    slice.ran_out = false;
    try {
        const bool found = find_imp();
        slice.visited = state_count;
        return found;
    } catch (...) {
        slice.visited = state_count;
        slice.ran_out = slice.is_the_limit && state_count > max_state_count;
        throw;
    }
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

std::size_t past_blanks(std::string_view pattern, std::size_t at) {
    while (at < pattern.size() && is_blank(pattern[at]))
        ++at;
    return at;
}

// Boost.Regex 1.74 (Debian 12's) never returns from compiling a possessive repeat ("*+",
// "++", "?+", "{2}+") that a "(?#...)" comment follows, directly or past blanks under (?x):
// after the comment its parser loops on the next byte (boostorg/regex issue 140, fixed in
// 1.77). A domain goes into the 百度快照 pattern as it is, so any such text can reach it.
// The check reads the text only, and rather refuses too much than too little: a "+" is taken
// for a possessive one when the byte before it, past blanks, ends a repeat ("*", "+", "?",
// "}") and is not an escaped byte; so "\x{41}+(?#c)" and "[*+(?#c)]" are refused as well.
// A plain "a+(?#c)b" compiles. The pattern is refused as one that does not compile.
bool hangs_boost_parser(std::string_view pattern) {
    bool after_repeat = false;  // the last byte read ends a repeat, past blanks
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c == '\\') {
            ++at;  // the escaped byte is a literal, whatever it is
            after_repeat = false;
        } else if (c == '+' && after_repeat &&
                   pattern.substr(past_blanks(pattern, at + 1)).starts_with("(?#")) {
            return true;
        } else if (!is_blank(c)) {
            after_repeat = c != '\0' && std::strchr("*+?}", c) != nullptr;
        }
    }
    return false;
}

// The processor time a search of all may take of its worker. Boost's slowest scan of the
// largest page a fetch brings, a pattern led by "." that the engine tries at every byte of
// 32 MiB, takes 0.8 s; a second leaves every such scan whole, and a pattern made from a
// hostile domain holds a worker for about that long instead of minutes.
constexpr std::chrono::nanoseconds kSearchTime = std::chrono::seconds(1);
// The engine's states between two looks at the clock: a few milliseconds of work.
constexpr std::ptrdiff_t kStatesBetweenClockReads = std::ptrdiff_t{1} << 20;

// The time a search of all has used, read once per slice of the engine's work.
class WorkClock {
  public:
    WorkClock() : started_(thread_cpu_time()) {
        pattern_work::slice.states = kStatesBetweenClockReads;
        pattern_work::slice.visited = 0;
    }

    // Counts the states of the last search, and reads the clock once a slice is full.
    bool time_left() {
        since_clock_read_ += pattern_work::slice.visited;
        pattern_work::slice.visited = 0;
        if (since_clock_read_ < kStatesBetweenClockReads)
            return true;
        since_clock_read_ = 0;
        return time_is_not_up();
    }
    bool time_is_not_up() const { return thread_cpu_time() - started_ < kSearchTime; }

  private:
    std::chrono::nanoseconds started_;
    std::ptrdiff_t since_clock_read_ = 0;
};

// One search, a slice of work at a time: when the slice runs out and time is left, the search
// starts again with a slice twice as large, so the work done twice is at most what the last
// try does. Boost's own limit and errors end it as they end a plain search.
bool search_in_slices(const char* from, const char* end, boost::cmatch& match,
                      const boost::basic_regex<char, PatternTraits>& regex,
                      boost::match_flag_type flags, const char* base, const WorkClock& clock) {
    pattern_work::Slice& slice = pattern_work::slice;
    while (true) {
        try {
            return boost::regex_search(from, end, match, regex, flags, base);
        } catch (...) {
            if (!slice.ran_out || !clock.time_is_not_up())
                throw;
            slice.states = pattern_work::saturating_product(slice.states, 2);
        }
    }
}

// The tries of one search at single points, for the time they run.
class TriesOfOneSearch {
  public:
    TriesOfOneSearch() {
        pattern_work::slice.in_tries = true;
        pattern_work::slice.tries_limit = -1;
        pattern_work::slice.tries_spent = 0;
    }
    ~TriesOfOneSearch() { pattern_work::slice.in_tries = false; }
    TriesOfOneSearch(const TriesOfOneSearch&) = delete;
    TriesOfOneSearch& operator=(const TriesOfOneSearch&) = delete;

    // Counts the states of a try that found nothing.
    void count_failed_try() {
        pattern_work::slice.tries_spent = pattern_work::saturating_sum(
            pattern_work::slice.tries_spent, pattern_work::slice.visited);
    }
};

// Where the search ends when the time of a search of all is up between tries.
struct SearchTimeUp {};

// The bytes every match holds at a fixed distance from its start; none when `bytes` is empty.
struct RequiredSkip {
    std::string_view bytes;
    std::size_t offset = 0;
};

// The first point from `from` on where a match may start: where the required bytes lie at
// their offset; nullptr when there is none.
const char* next_possible_start(const RequiredSkip& required, const char* start, const char* from,
                                const char* end) {
    if (required.bytes.empty())
        return from;
    const std::string_view rest(start, static_cast<std::size_t>(end - start));
    const std::size_t found =
        rest.find(required.bytes, static_cast<std::size_t>(from - start) + required.offset);
    return found == std::string_view::npos ? nullptr : start + (found - required.offset);
}

// The engine sees `start` as the beginning of the text wherever it begins to look, for "^",
// "\b" and look-behind alike.
boost::match_flag_type flags_from(const char* from, const char* start,
                                  boost::match_flag_type flags) {
    return from == start ? flags : flags | boost::match_prev_avail;
}

// One search of the engine from the first point where a match may start.
bool search_from_required_bytes(const boost::basic_regex<char, PatternTraits>& regex,
                                const RequiredSkip& required, const char* start, const char* end,
                                boost::cmatch& match, WorkClock& clock) {
    const char* const from = next_possible_start(required, start, start, end);
    return from != nullptr &&
           search_in_slices(from, end, match, regex, flags_from(from, start, boost::match_default),
                            start, clock);
}

// The engine tried only at the points where a match may start, one after the other: the
// first match the engine's own scan of every point finds, without its tries at the points
// between, which for "<strong>([0-9]*?)</strong>" are every "<" of a page.
bool try_at_required_bytes(const boost::basic_regex<char, PatternTraits>& regex,
                           const RequiredSkip& required, const char* start, const char* end,
                           boost::cmatch& match, WorkClock& clock) {
    TriesOfOneSearch tries;
    for (const char* from = next_possible_start(required, start, start, end); from != nullptr;
         from = next_possible_start(required, start, from + 1, end)) {
        const boost::match_flag_type flags =
            flags_from(from, start, boost::match_default | boost::match_continuous);
        if (search_in_slices(from, end, match, regex, flags, start, clock))
            return true;
        tries.count_failed_try();
        if (!clock.time_left())
            throw SearchTimeUp{};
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
        // "\G" holds where a search starts, so tries at single points would move it.
        if (required_)
            required_->tries_only_there = source.find("\\G") == std::string_view::npos;
        return true;
    } catch (const std::exception&) {
        regex_.reset();
        return false;
    }
}

std::vector<SearchResult> PatternObject::search_all(std::string_view text,
                                                    std::size_t most_matches) const {
    std::vector<SearchResult> results;
    const std::string_view searched = up_to_first_zero(text);
    if (!regex_ || searched.empty() || most_matches == 0)
        return results;

    const char* const begin = searched.data();
    const char* const end = begin + searched.size();
    const char* start = begin;
    WorkClock clock;
    const RequiredSkip required =
        required_ ? RequiredSkip{required_->bytes, required_->offset} : RequiredSkip{};
    try {
        boost::cmatch match;
        while (clock.time_left()) {
            const bool found =
                required_ && required_->tries_only_there
                    ? try_at_required_bytes(*regex_, required, start, end, match, clock)
                    : search_from_required_bytes(*regex_, required, start, end, match, clock);
            if (!found)
                break;
            results.push_back(to_search_result(match, begin));
            if (results.size() >= most_matches || match[0].second == start)
                break;
            start = match[0].second;
        }
    } catch (...) {
        // Boost.Regex's complexity and memory limits, and the end of the search's time, end
        // the search of all; earlier matches count.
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
