/*
 * Runs the nine lookups of kLookupsInReportOrder against a loopback server that each case names as
 * the HTTP proxy, so each request reaches it with its full URL as the target. The cases compare
 * the report lines with the fixed service and fallback lines, read the request targets to see how
 * a domain becomes a URL, vary the Content-Length of an answer, and run the lookups from several
 * threads at once. Each case starts its server and sets the proxy before the first lookup.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lookups/lookup_procedure.h"
#include "lookups/lookups.h"
#include "support/environment.h"
#include "support/gbk.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"

namespace zerlith {
namespace {

using namespace std::string_literals;
using testing::exact_routes;
using testing::gbk;
using testing::gbk_page;
using testing::LoopbackHttpServer;
using testing::service_pages;

// Calls each lookup in report order with default limits, so the vector matches the expected report
// lines index by index.
std::vector<std::string> all_lines(const Text& domain) {
    std::vector<std::string> lines;
    for (Lookup lookup : kLookupsInReportOrder)
        lines.push_back(lookup(domain, FetchLimits{}));
    return lines;
}

using NineLookups = testing::ProxyFreeTest;

TEST_F(NineLookups, UnreachableEndpointsGiveExactlyTheFallbackLines) {
    std::string closed_proxy;
    {
        // The server is destroyed when this block ends, so nothing listens on its port any more; a
        // proxy there refuses each connection, and every lookup gives its fallback line.
        LoopbackHttpServer gone(testing::always_answer(""));
        closed_proxy = gone.base_url();
    }
    testing::use_http_proxy(closed_proxy);
    EXPECT_EQ(all_lines("a.com"), testing::fallback_report_lines());
}

TEST_F(NineLookups, AskEachServiceForTheDomainAndReadItsAnswer) {
    LoopbackHttpServer services(exact_routes(service_pages("a.com")));
    testing::use_http_proxy(services.base_url());
    EXPECT_EQ(all_lines("a.com"), testing::service_report_lines());
    const auto requests = services.requests();
    ASSERT_EQ(requests.size(), 9u);
    for (const auto& r : requests)
        EXPECT_EQ(r.version, "HTTP/1.0") << r.target;
}

TEST_F(NineLookups, DomainGoesIntoTheUrlUnchangedUpToANumberSign) {
    LoopbackHttpServer services(exact_routes({}));
    testing::use_http_proxy(services.base_url());
    // Each lookup sends one request. The '#' cuts "Ab.com#frag" to "Ab.com", keeping its case. In
    // the second domain the leading blank goes as %20 and the GBK bytes stay as they are.
    PR("Ab.com#frag");
    百度权重(" \xb0\xd9\xb6\xc8.com");
    const auto requests = services.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "http://pr.links.cn/tool/pr/index.php?website=Ab.com");
    EXPECT_EQ(requests[1].target, "http://rank.aizhan.com/baidu/%20\xb0\xd9\xb6\xc8.com/");
}

TEST_F(NineLookups, DomainWithLineBreaksAfterANumberSignIsAskedForUpToIt) {
    // One line of a domain list with LF line ends holds the next domains after an LF.
    LoopbackHttpServer services(exact_routes({}));
    testing::use_http_proxy(services.base_url());
    PR("abcd.com#x\nefgh.com");
    const auto requests = services.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://pr.links.cn/tool/pr/index.php?website=abcd.com");
}

// A Content-Length that is no number announces nothing; one of 0 announces the empty page.
TEST_F(NineLookups, PageIsReadAsItsContentLengthAnnounces) {
    // A Content-Length of "-1" or "none" announces nothing, so the whole page is read and its "4"
    // gives PR 4. A length of "0" gives the empty page, which reads as PR 0.
    for (const auto& [value, line] :
         {std::pair{"-1"s, " PR：4\r\n"s}, std::pair{"none"s, " PR：4\r\n"s},
          std::pair{"0"s, " PR：0\r\n"s}}) {
        LoopbackHttpServer services(
            testing::always_answer("HTTP/1.0 200 OK\r\nContent-Length: " + value + "\r\n\r\n" +
                                   gbk_page("<img src=\"../img/pr/4\r\n\">")));
        testing::use_http_proxy(services.base_url());
        EXPECT_EQ(PR("a.com"), gbk(line)) << "Content-Length: " << value;
    }
}

TEST_F(NineLookups, ConcurrentRunsEachGetTheirOwnLines) {
    std::map<std::string, std::string> pages;
    const std::vector<std::string> domains = {"one.com", "two.net", "three.org", "four.cn"};
    for (const auto& d : domains)
        pages.merge(service_pages(d));
    LoopbackHttpServer services(exact_routes(std::move(pages)));
    testing::use_http_proxy(services.base_url());

    std::vector<std::vector<std::string>> results(domains.size());
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < domains.size(); ++i) {
        // Each thread writes only its own results slot, chosen by its captured index, so no lock
        // is needed. Three rounds per thread make the requests for different domains overlap more.
        runs.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round)
                results[i] = all_lines(domains[i]);
        });
    }
    for (auto& t : runs)
        t.join();
    for (std::size_t i = 0; i < domains.size(); ++i) {
        EXPECT_EQ(results[i], testing::service_report_lines()) << domains[i];
    }
}

}  // namespace
}  // namespace zerlith
