#pragma once
// Whether a box's text is the appends of several runs, each append whole, each run's appends
// in their own order.

#include <algorithm>
#include <map>
#include <set>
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

namespace zerlith::testing {

// Whether the text is the pieces of the given runs, each piece whole, each run's pieces in
// their own order, nothing left out and nothing twice; several runs may go over one list.
// With `runs_ended` false the runs may have stopped anywhere between two pieces, as when
// the program ended under them. Returns "" when it is, else where it is not.
//
// Runs whose next pieces are alike are told apart by what follows: a wrong guess is taken
// back, and a set of the places already found to lead nowhere keeps that from repeating.
inline std::string interleaving_problem(const std::string& text,
                                        const std::vector<const std::vector<std::string>*>& runs,
                                        bool runs_ended = true) {
    std::vector<std::size_t> next(runs.size(), 0);
    std::set<std::vector<std::size_t>> dead_ends;
    struct Step {
        std::vector<std::size_t> fitting;  // runs whose next piece is at this place
        std::size_t tried = 0;
        std::size_t at = 0;
    };
    std::vector<Step> steps;
    std::size_t farthest = 0;

    auto fitting_runs = [&](std::size_t at) {
        std::vector<std::size_t> fitting;
        for (std::size_t run = 0; run < runs.size(); ++run) {
            const std::vector<std::string>& pieces = *runs[run];
            if (next[run] == pieces.size() ||
                text.compare(at, pieces[next[run]].size(), pieces[next[run]]) != 0)
                continue;
            // A run at the same place of the same list, or one taking its last piece as
            // another run does the same piece, leaves the same rest: one of them is enough.
            const bool same_rest = std::any_of(fitting.begin(), fitting.end(), [&](auto other) {
                const std::vector<std::string>& others = *runs[other];
                const bool both_last = next[run] + 1 == pieces.size() &&
                                       next[other] + 1 == others.size() &&
                                       pieces[next[run]] == others[next[other]];
                return (runs[other] == runs[run] && next[other] == next[run]) || both_last;
            });
            if (!same_rest)
                fitting.push_back(run);
        }
        return fitting;
    };
    auto finished = [&] {
        for (std::size_t run = 0; run < runs.size(); ++run)
            if (next[run] != runs[run]->size())
                return false;
        return true;
    };

    std::size_t at = 0;
    for (;;) {
        farthest = std::max(farthest, at);
        if (at == text.size() && (!runs_ended || finished()))
            return "";
        std::vector<std::size_t> fitting;
        if (at < text.size() && !dead_ends.contains(next))
            fitting = fitting_runs(at);
        steps.push_back({std::move(fitting), 0, at});
        // Take the next untried run of the latest place, going back while a place has none.
        for (;;) {
            Step& step = steps.back();
            if (step.tried > 0)
                --next[step.fitting[step.tried - 1]];
            if (step.tried < step.fitting.size()) {
                const std::size_t run = step.fitting[step.tried++];
                at = step.at + (*runs[run])[next[run]].size();
                ++next[run];
                break;
            }
            dead_ends.insert(next);
            steps.pop_back();
            if (steps.empty()) {
                const std::size_t shown = std::min<std::size_t>(80, text.size() - farthest);
                return "no run's next piece is at byte " + std::to_string(farthest) + " of " +
                       std::to_string(text.size()) + ": \"" + text.substr(farthest, shown) + "\"";
            }
        }
    }
}

}  // namespace zerlith::testing
