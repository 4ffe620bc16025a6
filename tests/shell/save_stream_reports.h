#pragma once
// What a process that saves a stream of save_stream.h reports on its standard output, one
// line a save: "b <index>" before it, "s <index>" after it, "f <index>" for a failure; and
// which contents of a file a kill of that process may leave: a whole text of the save stream,
// or for a history the text of the last completed save, the text being saved, or for an
// append that text cut inside its new piece. For the crash-safety tests of both builds.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "save_stream.h"

namespace zerlith::testing {

// What the child reported: the highest index it began to save and the highest it saved.
struct Reports {
    std::optional<std::uint64_t> began;
    std::optional<std::uint64_t> saved;
    bool failed = false;
};

inline Reports parse_reports(const std::string& output) {
    Reports reports;
    std::istringstream lines(output);
    char what = 0;
    std::uint64_t index = 0;
    while (lines >> what >> index) {
        if (what == 'b')
            reports.began = index;
        else if (what == 's')
            reports.saved = index;
        else
            reports.failed = true;
    }
    return reports;
}

inline std::optional<std::uint64_t> save_in_progress(const Reports& reports) {
    if (reports.began && (!reports.saved || *reports.saved < *reports.began))
        return reports.began;
    return std::nullopt;
}

// Whether the file's bytes are exactly text `index` of the save stream of `seed` (absent for
// nullopt), and if not, what they are instead; never the bytes themselves, which run to
// megabytes.
inline ::testing::AssertionResult holds_text(const std::optional<std::string>& content,
                                             std::uint64_t seed,
                                             std::optional<std::uint64_t> index) {
    if (!index) {
        if (!content)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the file exists (" << content->size() << " bytes) though no save had finished";
    }
    if (!content)
        return ::testing::AssertionFailure() << "the file is missing; expected text " << *index;
    const std::string expected = stream_text(seed, *index);
    if (*content == expected)
        return ::testing::AssertionSuccess();
    const auto named = stream_index_named_by(*content, seed);
    std::size_t first_difference = 0;
    while (first_difference < content->size() && first_difference < expected.size() &&
           (*content)[first_difference] == expected[first_difference])
        ++first_difference;
    auto failure = ::testing::AssertionFailure();
    failure << "expected text " << *index << " whole (" << expected.size() << " bytes); the file"
            << " holds " << content->size() << " bytes, differing from it at byte "
            << first_difference << ", ";
    if (!named)
        return failure << "and begins with no header of the stream";
    const std::string text_it_names = stream_text(seed, *named);
    return failure << "and begins as text " << *named << " ("
                   << (*content == text_it_names ? "whole" : "not whole") << ")";
}

// How a kill fell: inside an appended piece (the file holds part of it), inside a whole save
// (its temporary file stands).
struct HistoryRoundOutcome {
    bool inside_a_piece = false;
    bool inside_a_whole_save = false;
};

inline ::testing::AssertionResult is_allowed_history_state(
    const std::optional<std::string>& content, std::uint64_t seed, std::uint64_t saved,
    std::optional<std::uint64_t> in_progress, HistoryRoundOutcome& outcome) {
    const std::optional<std::string> last =
        saved == 0 ? std::nullopt : std::optional(history_text(seed, saved));
    if (content == last)
        return ::testing::AssertionSuccess();
    if (in_progress && content) {
        const std::string next = history_text(seed, *in_progress);
        if (*content == next)
            return ::testing::AssertionSuccess();
        const std::size_t least = last ? last->size() : 0;
        if (history_change_is_append(*in_progress) && content->size() > least &&
            content->size() < next.size() && next.compare(0, content->size(), *content) == 0 &&
            (last || content->empty())) {
            outcome.inside_a_piece = true;
            return ::testing::AssertionSuccess();
        }
    }
    auto failure = ::testing::AssertionFailure();
    failure << "after " << saved << " completed saves";
    if (in_progress)
        failure << " and with change " << *in_progress << " being saved";
    failure << ", the file ";
    if (!content)
        return failure << "is missing";
    failure << "holds " << content->size() << " bytes; the last saved text has "
            << (last ? last->size() : 0);
    if (last) {
        std::size_t same = 0;
        while (same < content->size() && same < last->size() && (*content)[same] == (*last)[same])
            ++same;
        failure << " and the file differs from it at byte " << same;
    }
    return failure;
}

}  // namespace zerlith::testing
