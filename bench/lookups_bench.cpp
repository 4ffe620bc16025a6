// The lookups' own cost: extraction alone on realistic 200 KB pages, and a whole domain's
// nine lookups against a loopback server beside nine bare libcurl GETs of the same URLs.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bare_get.h"
#include "bench_pages.h"
#include "bench_report.h"
#include "lookups/gbk_conversion.h"
#include "lookups/lookup_procedure.h"
#include "lookups/lookups.h"
#include "lookups/page_fetch.h"
#include "support/loopback_http_server.h"

namespace zerlith {
namespace {

void BM_Extraction(benchmark::State& state, std::size_t row) {
    const LookupDefinition& lookup = lookup_table()[row];
    const std::string page = page_for(row);
    const Text fallback = lookup.fallback_line;
    for (auto _ : state) {
        Text line = report_line_from_page(lookup, kDomain, page);
        if (line == fallback)
            state.SkipWithError("the piece was not found");
        benchmark::DoNotOptimize(line);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

// Baseline: one plain scan of the same page for a literal near its end.
void BM_ScanBaseline(benchmark::State& state) {
    const std::string page = page_for(3);
    const std::string needle = system_text("找到相关结果");
    for (auto _ : state)
        benchmark::DoNotOptimize(page.find(needle));
}

// One loopback server acting as the proxy of the environment serves every lookup's page.
class Services {
  public:
    Services() : server_(testing::route_table(pages())) {
        setenv("http_proxy", server_.base_url().c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
    }
    static Services& instance() {
        static Services services;
        return services;
    }

  private:
    static std::map<std::string, std::string> pages() {
        std::map<std::string, std::string> routes;
        for (std::size_t row = 0; row < kLookupCount; ++row) {
            routes[lookup_url(lookup_table()[row], kDomain)] = page_for(row);
        }
        return routes;
    }
    testing::LoopbackHttpServer server_;
};

void BM_NineLookups(benchmark::State& state) {
    Services::instance();
    for (auto _ : state) {
        for (Lookup lookup : kLookupsInReportOrder)
            benchmark::DoNotOptimize(lookup(kDomain, FetchLimits{}));
    }
}

// Each iteration gets the nine lookups' pages from the loopback services with `get`.
template <typename Get>
void get_the_nine_pages(benchmark::State& state, Get get) {
    Services::instance();
    std::vector<std::string> urls;
    for (const LookupDefinition& lookup : lookup_table())
        urls.push_back(lookup_url(lookup, kDomain));
    for (auto _ : state) {
        for (const std::string& url : urls)
            benchmark::DoNotOptimize(get(url));
    }
}

// The fetches alone, to tell the client's share of the overhead from the extraction's.
void BM_NinePageFetches(benchmark::State& state) {
    get_the_nine_pages(state, [](const std::string& url) { return fetch_page(url); });
}

// Baseline: the same nine GETs with nothing around them but libcurl (bare_get.h).
void BM_NineBareCurlGets(benchmark::State& state) {
    get_the_nine_pages(state, bench::bare_get);
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    std::vector<bench::Comparison> comparisons;
    for (std::size_t row = 0; row < kLookupCount; ++row) {
        const std::string name = "extraction/" + lookup_table()[row].name;
        benchmark::RegisterBenchmark(name.c_str(), BM_Extraction, row)
            ->Unit(benchmark::kMicrosecond);
        comparisons.push_back({"extraction per 200 KB page, lookup " + std::to_string(row + 1),
                               name, "scan_baseline", "under 1 ms"});
    }
    benchmark::RegisterBenchmark("scan_baseline", BM_ScanBaseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("nine_lookups", BM_NineLookups)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("nine_page_fetches", BM_NinePageFetches)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("nine_bare_curl_gets", BM_NineBareCurlGets)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    comparisons.push_back({"nine page fetches vs bare GETs", "nine_page_fetches/real_time",
                           "nine_bare_curl_gets/real_time", "ratio <= 1.3"});
    comparisons.push_back({"one domain, nine lookups vs bare GETs", "nine_lookups/real_time",
                           "nine_bare_curl_gets/real_time", "ratio <= 1.3"});
    return bench::run_and_compare(argc, argv, comparisons);
}
