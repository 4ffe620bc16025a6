// Searching all over a page with the pattern that the 百度快照 lookup builds from a domain:
// the domain goes into it unescaped, so any domain makes a pattern (lookups/pattern.h,
// lookup_procedure.cpp). Whatever the domain and the page, the search must end, within the
// memory and time limits, with matches that lie in the page in text order, the same as a
// search without the pattern object's shortcut.
//
// Input: the domain, CR LF, the page (as a domain list's line ends at a CR LF). Without a
// CR LF the whole input is the domain and the page is empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "lookups/lookup_procedure.h"
#include "lookups/lookup_table.h"
#include "lookups/pattern.h"

namespace {

using zerlith::LookupDefinition;
using zerlith::SearchResult;
using zerlith::Text;

const LookupDefinition& baidu_snapshot() {
    const LookupDefinition& row = zerlith::lookup_table()[2];
    ZERLITH_FUZZ_CHECK(row.domain_in_pattern);
    return row;
}

// True when the shorter list of matches is the start of the longer one.
bool one_starts_the_other(const std::vector<SearchResult>& a, const std::vector<SearchResult>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i].groups.size() != b[i].groups.size())
            return false;
        for (std::size_t g = 0; g < a[i].groups.size(); ++g) {
            const SearchResult::Group& x = a[i].groups[g];
            const SearchResult::Group& y = b[i].groups[g];
            if (x.matched != y.matched || x.start != y.start || x.length != y.length)
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = zerlith::fuzz::as_bytes(data, size);
    const std::size_t cut = input.find("\r\n");
    const Text domain(input.substr(0, cut));
    const Text page(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 2));
    const LookupDefinition& lookup = baidu_snapshot();

    // The pattern exactly as the lookup procedure builds it.
    const Text pattern_text = zerlith::join({lookup.pattern_head, domain, lookup.pattern_tail});
    zerlith::PatternObject pattern;
    pattern.create(pattern_text);
    const Text page_text = zerlith::bytes_to_text(page);
    const std::vector<SearchResult> matches = pattern.search_all(page_text);

    if (!pattern.compiled())
        ZERLITH_FUZZ_CHECK(matches.empty());
    std::size_t search_start = 0;  // each search starts where the previous match ended
    for (std::size_t i = 0; i < matches.size(); ++i) {
        ZERLITH_FUZZ_CHECK(!matches[i].groups.empty());
        const SearchResult::Group& whole = matches[i].groups[0];
        ZERLITH_FUZZ_CHECK(whole.matched);
        ZERLITH_FUZZ_CHECK(whole.start >= search_start);  // in text order, not overlapping
        ZERLITH_FUZZ_CHECK(whole.start <= page_text.size());
        ZERLITH_FUZZ_CHECK(whole.length <= page_text.size() - whole.start);
        for (const SearchResult::Group& group : matches[i].groups) {
            if (!group.matched)
                continue;
            ZERLITH_FUZZ_CHECK(group.start <= page_text.size());
            ZERLITH_FUZZ_CHECK(group.length <= page_text.size() - group.start);
        }
        const std::size_t end = whole.start + whole.length;
        // Only a match that ends where its search started ends the search: none follows it.
        if (i + 1 < matches.size())
            ZERLITH_FUZZ_CHECK(end != search_start);
        search_start = end;
    }
    // The same matches as the plain search, which hands every search to the engine from
    // where the previous match ended: the pattern object may skip ahead to bytes every match
    // needs, and a pattern led by an empty group gets no such shortcut. Each search of all
    // has its own bound of work, which the two may reach at different matches, so the
    // matches of one must be the start of the other's.
    zerlith::PatternObject plain;
    plain.create("(?:)" + pattern_text);
    ZERLITH_FUZZ_CHECK(plain.compiled() == pattern.compiled());
    ZERLITH_FUZZ_CHECK(one_starts_the_other(plain.search_all(page_text), matches));

    // The whole lookup's line from the page: the fallback line or label, value, line end.
    const Text line = zerlith::report_line_from_page(lookup, domain, page);
    if (matches.empty()) {
        ZERLITH_FUZZ_CHECK(line == lookup.fallback_line);
    } else {
        ZERLITH_FUZZ_CHECK(line.starts_with(lookup.label));
        ZERLITH_FUZZ_CHECK(line.ends_with(lookup.line_end));
        ZERLITH_FUZZ_CHECK(line.find('\0') == Text::npos);
    }
    return 0;
}
