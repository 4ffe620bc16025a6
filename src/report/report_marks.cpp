/*
 * Builds the texts that frame report blocks from the runs' texts and the lookup table, once, on
 * the first call, and keeps them for the program's life.
 */
#include "report/report_marks.h"

#include "runs/run_texts.h"

namespace zerlith {

namespace {

// A line of the runs' texts without the line ends they append after it.
Text without_line_ends(Text text) {
    // Drops every trailing CR and LF, so "x\r\n" becomes "x"; the header prefixes are kept as they
    // are.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

ReportMarks build_marks() {
    const RunTexts& runs = run_texts();
    ReportMarks marks{
        .batch_header = runs.batch_header_prefix,
        .single_header = runs.single_header_prefix,
        .block_footer = without_line_ends(runs.block_footer),
        .run_footer = without_line_ends(runs.run_footer),
        .labels = {},
        .names = {},
    };
    for (std::size_t i = 0; i < kLookupCount; ++i) {
        marks.labels[i] = lookup_table()[i].label;
        marks.names[i] = lookup_table()[i].name;
    }
    return marks;
}

}  // namespace

const ReportMarks& report_marks() {
    // A function-local static, built once on the first call; C++11 makes its initialisation
    // thread-safe.
    static const ReportMarks marks = build_marks();
    return marks;
}

}  // namespace zerlith
