#pragma once
// The page to look at: one HTML file with its style and script inside. The latest run as a
// table, sortable by any column, each domain linked to its history; below, a section per
// domain that carries, for each of its reports, the run and the number of each metric (none where
// the value is no number, a fallback text for instance), which the page draws as inline SVG charts,
// the gaps left open.

#include "report/gbk_to_utf8.h"
#include "report/output_sink.h"
#include "report/report_history.h"

namespace zerlith {

void write_html(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink);

}  // namespace zerlith
