#pragma once
// The pattern object beside Boost.Regex's own search of all, written the plain way, for the
// tests that compare the two.

#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <string>
#include <utility>
#include <vector>

#include "lookups/pattern.h"

namespace zerlith::testing {

// What searching all means, written the plain way: every search handed to the engine from
// where the previous match ended, that point taken as the beginning of the text.
inline std::vector<std::vector<std::pair<long, long>>> reference_search_all(
    const std::string& pattern, const std::string& text) {
    std::vector<std::vector<std::pair<long, long>>> all;
    const boost::regex re(pattern, boost::regex::perl);
    const char* start = text.data();
    const char* const end = start + text.size();
    boost::cmatch m;
    while (boost::regex_search(start, end, m, re)) {
        std::vector<std::pair<long, long>> groups;
        for (std::size_t i = 0; i < m.size(); ++i) {
            const auto& g = m[static_cast<int>(i)];
            groups.emplace_back(g.matched ? g.first - text.data() : -1,
                                g.matched ? g.length() : -1);
        }
        all.push_back(groups);
        if (m[0].second == start)
            break;
        start = m[0].second;
    }
    return all;
}

inline std::vector<std::vector<std::pair<long, long>>> searched(const std::string& pattern,
                                                                const std::string& text) {
    PatternObject p;
    EXPECT_TRUE(p.create(pattern)) << pattern;
    std::vector<std::vector<std::pair<long, long>>> all;
    for (const SearchResult& r : p.search_all(text)) {
        std::vector<std::pair<long, long>> groups;
        for (const auto& g : r.groups) {
            groups.emplace_back(g.matched ? static_cast<long>(g.start) : -1,
                                g.matched ? static_cast<long>(g.length) : -1);
        }
        all.push_back(groups);
    }
    return all;
}

}  // namespace zerlith::testing
