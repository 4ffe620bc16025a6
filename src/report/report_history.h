#pragma once
// What the reader takes from the report histories: one row per domain block, numbered by run
// and by order within the run, whose texts are GBK bytes as the report wrote them, kept in one
// store; and what it skipped, counted by kind with the places of the first few.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lookups/lookup_table.h"
#include "lookups/text.h"
#include "report/byte_buffer.h"

namespace zerlith {

// A piece of the history's text store.
struct TextSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct ReportRow {
    std::uint32_t run = 0;    // from 1, over all histories read, in the order read
    std::uint32_t order = 0;  // from 1 within its run
    TextSpan domain;
    std::array<TextSpan, kLookupCount> values;  // in table order; empty for a missing line
};

enum class SkipKind {
    cut_off_block,      // a block without its footer: the program closed during a run, an edit
    stray_line,         // a line outside any block, or between a header and its first label
    missing_line,       // a label line missing from a block that has its footer (kept, empty)
    unfinished_run,     // batch blocks without their run footer (kept)
    history_too_large,  // the rest of a history past what the store can hold (skipped)
};
inline constexpr std::size_t kSkipKindCount = 5;

struct SkipPlace {
    SkipKind kind;
    std::uint32_t history = 0;  // which history, from 0, in the order read
    std::uint64_t line = 0;     // from 1
};

class ReportHistory {
  public:
    // The most places kept for the message; every skip is counted.
    static constexpr std::size_t kPlacesKept = 20;

    std::string_view text(TextSpan span) const {
        return {store_.data() + span.offset, span.length};
    }

    const std::vector<ReportRow>& rows() const { return rows_; }
    std::uint32_t run_count() const { return run_count_; }
    std::size_t skipped(SkipKind kind) const {
        return skip_counts_[static_cast<std::size_t>(kind)];
    }
    const std::vector<SkipPlace>& skip_places() const { return skip_places_; }

  private:
    friend class HistoryReader;
    ByteBuffer store_;
    std::vector<ReportRow> rows_;
    std::uint32_t run_count_ = 0;
    std::array<std::size_t, kSkipKindCount> skip_counts_{};
    std::vector<SkipPlace> skip_places_;
};

}  // namespace zerlith
