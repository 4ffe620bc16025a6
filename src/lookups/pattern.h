#pragma once
// The pattern object: one Boost.Regex pattern over GBK bytes, compiled with the default Perl
// grammar, case-sensitive, matched byte by byte.

#include <boost/regex.hpp>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "lookups/text.h"

namespace zerlith {

// One match: the whole match (group 0) and each parenthesised group, with byte offsets from
// the beginning of the searched text.
struct SearchResult {
    struct Group {
        std::size_t start = 0;
        std::size_t length = 0;
        bool matched = false;
    };
    std::vector<Group> groups;
};

// Boost's own traits for narrow characters, as a type of this unit: the engine's matcher is
// then built in pattern.cpp, which bounds the work of a search (see there), instead of
// coming ready-made from the Boost library. Search with it only through PatternObject: the
// bound is a specialisation that only pattern.cpp declares.
struct PatternTraits : boost::regex_traits<char> {};

class PatternObject {
  public:
    // Compiles the pattern (its bytes up to the first zero). On failure the object is left
    // empty and false is returned. A possessive repeat followed by a "(?#...)" comment,
    // which Boost.Regex 1.74 never finishes compiling, counts as a failure.
    bool create(std::string_view pattern);
    bool compiled() const { return regex_.has_value(); }

    // Every match in the text (up to its first zero byte), in text order. Each search starts
    // where the previous whole match ended and treats that point as the beginning of the
    // text. An empty object or text gives no matches; an error that Boost.Regex raises while
    // searching ends the search, keeping the matches found before it. Boost's complexity
    // limit counts for each search, and all of them together take about a second of the
    // thread's processor time at most: what Boost finds within that is found. With
    // `most_matches`, the search of all ends once it found that many: a lookup reads only its
    // first match, and a page may hold hundreds.
    std::vector<SearchResult> search_all(
        std::string_view text,
        std::size_t most_matches = std::numeric_limits<std::size_t>::max()) const;

  private:
    // Bytes that every match holds at a fixed distance from its start, found when the
    // pattern begins with single "." and plain bytes: "../img/pr/" gives "/img/pr/" at 2.
    // A search skips ahead to them with a plain byte search, which a pattern that starts
    // with "." would otherwise deny the engine; the matches found are the same.
    // Where the pattern has no "\G", the engine tries only at the points where they lie.
    struct RequiredBytes {
        std::size_t offset = 0;
        std::string bytes;
        bool tries_only_there = false;
    };
    static std::optional<RequiredBytes> required_bytes_of(std::string_view pattern);

    std::optional<boost::basic_regex<char, PatternTraits>> regex_;
    std::optional<RequiredBytes> required_;
};

// The bytes of group `n` of `result`, copied from `text`; empty when the group is absent,
// did not take part in the match, or is empty.
Text group_text(const SearchResult& result, std::string_view text, std::size_t n);

}  // namespace zerlith
