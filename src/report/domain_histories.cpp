#include "report/domain_histories.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace zerlith {

DomainHistories::DomainHistories(const ReportHistory& history) {
    const std::vector<ReportRow>& rows = history.rows();
    std::unordered_map<std::string_view, std::uint32_t> index_of_domain;
    std::vector<std::uint32_t> counts;
    domain_of_row_.reserve(rows.size());
    for (const ReportRow& row : rows) {
        const auto [entry, added] = index_of_domain.try_emplace(
            history.text(row.domain), static_cast<std::uint32_t>(counts.size()));
        if (added)
            counts.push_back(0);
        ++counts[entry->second];
        domain_of_row_.push_back(entry->second);
    }
    starts_.assign(counts.size() + 1, 0);
    for (std::size_t domain = 0; domain < counts.size(); ++domain)
        starts_[domain + 1] = starts_[domain] + counts[domain];
    row_indexes_.resize(rows.size());
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t row = 0; row < rows.size(); ++row)
        row_indexes_[next[domain_of_row_[row]]++] = static_cast<std::uint32_t>(row);
}

bool plotted_number(std::string_view value, std::string& number) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = value.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return false;
    value = value.substr(first, value.find_last_not_of(kBlanks) + 1 - first);
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t digits_before_point = 0;
    while (digits_before_point < value.size() && is_digit(value[digits_before_point]))
        ++digits_before_point;
    if (digits_before_point == 0)
        return false;
    if (digits_before_point < value.size()) {
        if (value[digits_before_point] != '.' || digits_before_point + 1 == value.size())
            return false;
        for (std::size_t at = digits_before_point + 1; at < value.size(); ++at)
            if (!is_digit(value[at]))
                return false;
    }
    std::size_t leading_zeros = 0;
    while (leading_zeros + 1 < digits_before_point && value[leading_zeros] == '0')
        ++leading_zeros;
    number.assign(value.substr(leading_zeros));
    return true;
}

}  // namespace zerlith
