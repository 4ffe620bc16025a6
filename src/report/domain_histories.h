#pragma once
// The kept rows grouped by domain (the domain's bytes as the header wrote them); domains in
// the order they first appear.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_history.h"

namespace zerlith {

class DomainHistories {
  public:
    explicit DomainHistories(const ReportHistory& history);

    std::size_t domain_count() const { return first_rows_.size(); }
    // The first of a domain's rows, an index into the history's rows, and how many it has.
    std::uint32_t first_row_of(std::size_t domain) const { return first_rows_[domain]; }
    std::uint32_t row_count_of(std::size_t domain) const { return row_counts_[domain]; }
    std::uint32_t domain_of_row(std::size_t row) const { return domain_of_row_[row]; }

  private:
    std::vector<std::uint32_t> domain_of_row_;
    std::vector<std::uint32_t> first_rows_;
    std::vector<std::uint32_t> row_counts_;
};

// The number a value shows, for a chart: decimal digits with at most one decimal point between
// digits, blanks and line ends around them allowed; the piece of the value without them and
// without leading zeros. Empty for anything else: the fallback texts (超时, 首页不在前十),
// dates, an empty value.
std::string_view plotted_digits(std::string_view value);
// The same into `number`; false, and `number` untouched, where nothing is plotted.
bool plotted_number(std::string_view value, std::string& number);

}  // namespace zerlith
