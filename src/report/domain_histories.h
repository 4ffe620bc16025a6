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
// Inline and hand-written: it runs for every value of every report.
inline std::string_view plotted_digits(std::string_view value) {
    const auto is_digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    // Digits are above every blank: one comparison tells most bytes from a blank.
    const auto is_blank = [](char c) {
        return c <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    };
    const char* begin = value.data();
    const char* end = begin + value.size();
    while (begin < end && is_blank(*begin))
        ++begin;
    while (end > begin && is_blank(end[-1]))
        --end;
    const char* at = begin;
    while (at < end && is_digit(*at))
        ++at;
    if (at == begin)
        return {};
    const char* integer_end = at;
    if (at < end) {
        if (*at != '.' || at + 1 == end)
            return {};
        for (++at; at < end; ++at)
            if (!is_digit(*at))
                return {};
    }
    while (begin + 1 < integer_end && *begin == '0')
        ++begin;
    return {begin, static_cast<std::size_t>(end - begin)};
}
// The same into `number`; false, and `number` untouched, where nothing is plotted.
bool plotted_number(std::string_view value, std::string& number);

}  // namespace zerlith
