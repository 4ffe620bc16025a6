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
    // Hand-written: it runs for every value of every report.
    const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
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
        return false;
    const char* integer_end = at;
    if (at < end) {
        if (*at != '.' || at + 1 == end)
            return false;
        for (++at; at < end; ++at)
            if (!is_digit(*at))
                return false;
    }
    while (begin + 1 < integer_end && *begin == '0')
        ++begin;
    number.assign(begin, end);
    return true;
}

}  // namespace zerlith
