/*
 * Gives each lookup a function named after its metric. Each function runs the table row at its
 * fixed index through run_lookup under the limits passed in. The indices 0 to 8 follow the row
 * order of build_table, so a row added or moved there must be matched here.
 */
#include "lookups/lookups.h"

#include "lookups/lookup_procedure.h"

namespace zerlith {

namespace {

// `row` must be below kLookupCount, since the table is indexed without a check.
Text lookup_row(std::size_t row, const Text& domain, const FetchLimits& limits) {
    return run_lookup(lookup_table()[row], domain, limits);
}

}  // namespace

Text PR(const Text& domain, const FetchLimits& limits) {
    return lookup_row(0, domain, limits);
}
Text 百度权重(const Text& domain, const FetchLimits& limits) {
    return lookup_row(1, domain, limits);
}
Text 百度快照(const Text& domain, const FetchLimits& limits) {
    return lookup_row(2, domain, limits);
}
Text 百度收录(const Text& domain, const FetchLimits& limits) {
    return lookup_row(3, domain, limits);
}
Text 谷歌收录(const Text& domain, const FetchLimits& limits) {
    return lookup_row(4, domain, limits);
}
Text 搜搜收录(const Text& domain, const FetchLimits& limits) {
    return lookup_row(5, domain, limits);
}
Text 雅虎外链(const Text& domain, const FetchLimits& limits) {
    return lookup_row(6, domain, limits);
}
Text 百度外链(const Text& domain, const FetchLimits& limits) {
    return lookup_row(7, domain, limits);
}
Text 谷歌外链(const Text& domain, const FetchLimits& limits) {
    return lookup_row(8, domain, limits);
}

}  // namespace zerlith
