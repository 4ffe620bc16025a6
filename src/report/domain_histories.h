#pragma once
// The kept rows grouped by domain (the domain's bytes as the header wrote them), each group in
// the order of its runs; domains in the order they first appear.

#include <cstdint>
#include <span>
#include <vector>

#include "report/report_history.h"

namespace zerlith {

class DomainHistories {
  public:
    explicit DomainHistories(const ReportHistory& history);

    std::size_t domain_count() const { return starts_.size() - 1; }
    // The rows of a domain, as indexes into the history's rows, oldest first.
    std::span<const std::uint32_t> rows_of(std::size_t domain) const {
        return {row_indexes_.data() + starts_[domain], starts_[domain + 1] - starts_[domain]};
    }
    std::uint32_t domain_of_row(std::size_t row) const { return domain_of_row_[row]; }

  private:
    std::vector<std::uint32_t> domain_of_row_;
    std::vector<std::uint32_t> starts_;  // where each domain's rows begin in row_indexes_
    std::vector<std::uint32_t> row_indexes_;
};

// The number a value shows, for a chart: decimal digits with at most one decimal point between
// digits, blanks and line ends around them allowed; written out without leading zeros. False
// for anything else: the fallback texts (超时, 首页不在前十), dates, an empty value.
bool plotted_number(std::string_view value, std::string& number);

}  // namespace zerlith
