#pragma once
// The report program: reads the report histories and writes the table and the page into the
// reports folder beside the program, telling where, and what it skipped.
//
//   zerlith-report                    data/pr.txt and data/pr2.txt beside the program; the
//                                     page is then shown in the default browser
//   zerlith-report --no-open          the same, without showing the page
//   zerlith-report [--no-open] FILE...  the histories named, in that order, and no browser
//
// Runs are numbered over the histories in the order read. By default the single history
// comes first, so that the latest run, the page's table, is the batch history's last.

#include <cstdio>
#include <vector>

#include "lookups/text.h"

namespace zerlith {

// The exit code: 0 when both files were written, 1 when a named history could not be read or
// a report file could not be written, 2 for arguments it does not know. `messages` receives
// what a person reads.
int run_report_program(const std::vector<Text>& arguments, std::FILE* messages);

}  // namespace zerlith
