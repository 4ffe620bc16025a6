// The nine lookups by the services' own host names, as the program asks them: run by
// scripts/netns_run.sh in a network namespace whose hosts file puts those names on loopback,
// with this test's server on 127.0.0.1:80. No proxy and no switch of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookups/lookups.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"

namespace zerlith {
namespace {

TEST(LookupsByHostName, AskEachServiceAtItsHostAndReadItsAnswer) {
    testing::LoopbackHttpServer services(testing::exact_routes(testing::service_pages("a.com")),
                                         80);
    std::vector<std::string> lines;
    for (Lookup lookup : kLookupsInReportOrder)
        lines.push_back(lookup("a.com", FetchLimits{}));

    EXPECT_EQ(lines, testing::service_report_lines());
    const auto requests = services.requests();
    ASSERT_EQ(requests.size(), 9u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.version, "HTTP/1.0") << r.target;
        EXPECT_EQ(r.target.front(), '/') << "asked directly, not through a proxy: " << r.target;
    }
}

}  // namespace
}  // namespace zerlith
