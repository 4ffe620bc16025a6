// Nine page fetches and nine lookups of one domain against a loopback server, with this
// platform's HTTP client: libcurl on Linux, WinINet on Windows (under Wine), beside nine bare
// GETs of the same pages with the same library. Both builds serve the same pages and print
// the same figures, which scripts/windows_bench.sh puts side by side.
//   fetch_bench [rounds]   prints "<figure> <median ms per round>" lines

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bare_get.h"
#include "bench_pages.h"
#include "interleaved_rounds.h"
#include "lookups/lookup_procedure.h"
#include "lookups/page_fetch.h"
#include "support/loopback_http_server.h"

namespace zerlith {
namespace {

// The path and query the lookup asks for.
std::string request_target(const LookupDefinition& lookup) {
    const std::string url = lookup_url(lookup, kDomain);
    return url.substr(url.find('/', std::string("http://").size()));
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    // Each lookup's page at its path and query; anything else is answered 404.
    std::map<std::string, std::string> pages;
    for (std::size_t row = 0; row < kLookupCount; ++row)
        pages[request_target(lookup_table()[row])] = page_for(row);
    testing::LoopbackHttpServer services(
        [&pages](const testing::ReceivedRequest& r, testing::Connection& c) {
            const auto page = pages.find(r.target);
            c.send(page == pages.end() ? testing::http_response(404, "unknown")
                                       : testing::http_response(200, page->second));
        });
    std::vector<std::string> urls;
    for (const LookupDefinition& lookup : lookup_table())
        urls.push_back(services.base_url() + request_target(lookup));

    // Every lookup must find its piece, or the figures measure fallback lines.
    for (std::size_t row = 0; row < kLookupCount; ++row) {
        const LookupDefinition& lookup = lookup_table()[row];
        if (report_line_from_page(lookup, kDomain, fetch_page(urls[row])) == lookup.fallback_line) {
            std::fprintf(stderr, "lookup %zu gave its fallback line\n", row + 1);
            return 1;
        }
    }

    const std::vector<double> ms = bench::interleaved_medians_ms(
        rounds, {
                    [&] {
                        return bench::timed_ms([&] {
                            for (const std::string& url : urls)
                                bench::bare_get(url);
                        });
                    },
                    [&] {
                        return bench::timed_ms([&] {
                            for (const std::string& url : urls)
                                fetch_page(url);
                        });
                    },
                    [&] {
                        return bench::timed_ms([&] {
                            for (std::size_t row = 0; row < kLookupCount; ++row)
                                report_line_from_page(lookup_table()[row], kDomain,
                                                      fetch_page(urls[row]));
                        });
                    },
                });
    const double bare = ms[0], fetches = ms[1], lookups = ms[2];
    std::printf("nine_bare_gets %.3f\n", bare);
    std::printf("nine_page_fetches %.3f\n", fetches);
    std::printf("nine_lookups %.3f\n", lookups);
    return 0;
}
