#pragma once
// What the reader left out, told to a person: the count of each kind and the places of the
// first few, by history and line.

#include <cstdio>
#include <vector>

#include "report/report_history.h"

namespace zerlith {

void write_skip_summary(const ReportHistory& history, const std::vector<Text>& history_paths,
                        std::size_t replaced_bytes, std::FILE* messages);

}  // namespace zerlith
