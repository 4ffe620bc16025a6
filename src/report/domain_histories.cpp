#include "report/domain_histories.h"

#include <unordered_map>

namespace zerlith {

namespace {

constexpr std::uint32_t kNoDomain = ~std::uint32_t{0};

}  // namespace

DomainHistories::DomainHistories(const ReportHistory& history) {
    const std::vector<ReportRow>& rows = history.rows();
    std::unordered_map<std::string_view, std::uint32_t> index_of_domain;
    // The domain of the latest row at each order within its run: a batch run mostly lists the
    // domains of the one before in the same order, and a comparison costs less than a lookup.
    std::vector<std::uint32_t> domain_at_order;
    const auto text_of_domain = [&](std::uint32_t domain) {
        return history.text(rows[first_rows_[domain]].domain);
    };
    domain_of_row_.reserve(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string_view text = history.text(rows[row].domain);
        const std::size_t order = rows[row].order - std::size_t{1};
        if (order >= domain_at_order.size())
            domain_at_order.resize(order + 1, kNoDomain);
        std::uint32_t domain = domain_at_order[order];
        if (domain == kNoDomain || text_of_domain(domain) != text) {
            const auto [entry, added] =
                index_of_domain.try_emplace(text, static_cast<std::uint32_t>(first_rows_.size()));
            if (added) {
                first_rows_.push_back(static_cast<std::uint32_t>(row));
                row_counts_.push_back(0);
            }
            domain = entry->second;
            domain_at_order[order] = domain;
        }
        ++row_counts_[domain];
        domain_of_row_.push_back(domain);
    }
}

bool plotted_number(std::string_view value, std::string& number) {
    const std::string_view digits = plotted_digits(value);
    if (digits.empty())
        return false;
    number.assign(digits);
    return true;
}

}  // namespace zerlith
