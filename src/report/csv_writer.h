#pragma once
// The table for a spreadsheet: UTF-8 with a byte-order mark (so that spreadsheet programs
// read the Chinese right whatever the system's code page), CR LF after every record, fields
// quoted as RFC 4180 says (a field holding a comma, a quote, CR or LF is put in quotes, its
// quotes doubled). One record per kept block: run, order within the run, domain, and the nine
// values under their report names in table order, as the report wrote them.

#include <cstdint>
#include <string>

#include "report/gbk_to_utf8.h"
#include "report/output_sink.h"
#include "report/report_history.h"

namespace zerlith {

// The most digits of a 32-bit number.
inline constexpr std::size_t kMostDigits = 10;

// Writes the decimal digits of a number at `out`; returns where they end.
char* write_number(std::uint32_t number, char* out);
// The decimal digits of a number, after `out`.
void append_number(std::uint32_t number, std::string& out);

void write_csv(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink);

}  // namespace zerlith
