#pragma once
// The pieces a run appends to its report box and data file, in their order: a single-domain
// run's block (header, nine lines, the run's footer), a batch run's block per domain (header,
// nine lines, closing line) and the footer that ends the batch.

#include <string>
#include <vector>

#include "support/gbk.h"
#include "support/service_pages.h"

namespace zerlith::testing {

// The last piece of every run.
inline std::string run_footer() {
    return gbk(" =====   打完收工  =====\r\n\r\n");
}

inline std::vector<std::string> single_run_block(
    const std::string& domain, const std::vector<std::string>& lines = service_report_lines()) {
    std::vector<std::string> block = {gbk(" 全面分析 ") + domain + "\r\n\r\n"};
    block.insert(block.end(), lines.begin(), lines.end());
    block.push_back(run_footer());
    return block;
}

inline std::vector<std::string> batch_block(
    const std::string& domain, const std::vector<std::string>& lines = service_report_lines()) {
    std::vector<std::string> block = {gbk(" 域名： ") + domain + "\r\n\r\n"};
    block.insert(block.end(), lines.begin(), lines.end());
    block.push_back(gbk(" =====   报告完毕  =====\r\n\r\n"));
    return block;
}

// Puts `more` after the pieces.
inline void append(std::vector<std::string>& pieces, const std::vector<std::string>& more) {
    pieces.insert(pieces.end(), more.begin(), more.end());
}

inline std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const auto& piece : pieces)
        all += piece;
    return all;
}

}  // namespace zerlith::testing
