#pragma once
// The nine metric lookups, named by their metrics. Each takes the domain, exactly as the
// run has it, and returns its report line; none ever fails towards the caller. Each fetches
// its page under the limits given, by default the FetchLimits the program runs with.

#include <array>

#include "lookups/lookup_table.h"
#include "lookups/page_fetch.h"
#include "lookups/text.h"

namespace zerlith {

Text PR(const Text& domain, const FetchLimits& limits = {});
Text 百度权重(const Text& domain, const FetchLimits& limits = {});
Text 百度快照(const Text& domain, const FetchLimits& limits = {});
Text 百度收录(const Text& domain, const FetchLimits& limits = {});
Text 谷歌收录(const Text& domain, const FetchLimits& limits = {});
Text 搜搜收录(const Text& domain, const FetchLimits& limits = {});
Text 雅虎外链(const Text& domain, const FetchLimits& limits = {});
Text 百度外链(const Text& domain, const FetchLimits& limits = {});
Text 谷歌外链(const Text& domain, const FetchLimits& limits = {});

using Lookup = Text (*)(const Text& domain, const FetchLimits& limits);

// The nine in the order both runs call them.
inline constexpr std::array<Lookup, kLookupCount> kLookupsInReportOrder = {
    PR, 百度权重, 百度快照, 百度收录, 谷歌收录, 搜搜收录, 雅虎外链, 百度外链, 谷歌外链,
};

}  // namespace zerlith
