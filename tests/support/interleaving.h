#pragma once
// Whether a box's text is the appends of two runs, each append whole, each run's appends in
// their own order.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zerlith::testing {

// True when the text is the pieces of a and of b, each piece whole, each list in its order.
inline bool is_interleaving(const std::string& text, const std::vector<std::string>& a,
                            const std::vector<std::string>& b) {
    std::map<std::pair<std::size_t, std::size_t>, bool> known;
    auto from = [&](auto& self, std::size_t i, std::size_t j, std::size_t at) -> bool {
        if (i == a.size() && j == b.size())
            return at == text.size();
        const auto key = std::make_pair(i, j);
        if (const auto found = known.find(key); found != known.end())
            return found->second;
        bool ok = (i < a.size() && text.compare(at, a[i].size(), a[i]) == 0 &&
                   self(self, i + 1, j, at + a[i].size())) ||
                  (j < b.size() && text.compare(at, b[j].size(), b[j]) == 0 &&
                   self(self, i, j + 1, at + b[j].size()));
        known[key] = ok;
        return ok;
    };
    return from(from, 0, 0, 0);
}

}  // namespace zerlith::testing
