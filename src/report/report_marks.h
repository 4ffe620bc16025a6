#pragma once
// The texts that frame the report blocks in a history, as the runs write them (GBK), taken from
// the runs' own texts and the lookup table so that the reader knows exactly what they wrote.

#include <array>

#include "lookups/lookup_table.h"
#include "lookups/text.h"

namespace zerlith {

struct ReportMarks {
    Text batch_header;   // " 域名： ", the domain follows
    Text single_header;  // " 全面分析 ", the domain follows
    Text block_footer;   // " =====   报告完毕  =====", a batch block's last line
    Text run_footer;  // " =====   打完收工  =====", a single block's last line, a batch run's end
    std::array<Text, kLookupCount> labels;  // " PR：" ... " 谷歌外链：", in table order
    std::array<Text, kLookupCount> names;   // "PR" ... "谷歌外链"
};

const ReportMarks& report_marks();

}  // namespace zerlith
