#pragma once
// A block's lines after its header as a run writes them, recognised in one walk: the reader
// takes such a block without handling each of its lines on its own (a history is mostly made
// of them), and any other text line by line, as before. The walk only recognises; what the
// reader keeps of a whole block is what it keeps of the same lines one by one.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "report/report_marks.h"

namespace zerlith {

// The first LF at or after `at`; `end` when none.
const char* next_line_feed(const char* at, const char* end);

struct WholeBlock {
    // Each report line up to its CR LF, label included, in table order.
    std::array<std::string_view, kLookupCount> lines;
    std::size_t bytes = 0;  // to the end of the footer's line end
};

// When `text` begins with an empty line, the nine report lines in table order (a line ends at
// its first CR LF; a lone LF belongs to it), an empty line and `footer`'s line: those lines.
std::optional<WholeBlock> whole_block(std::string_view text, const ReportMarks& marks,
                                      std::string_view footer);

}  // namespace zerlith
