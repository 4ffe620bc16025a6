#pragma once
// Fetches against a loopback server of the test's own: the one request a fetch sent, and
// limits short enough that a case which waits them out ends soon.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lookups/page_fetch.h"
#include "support/loopback_http_server.h"

namespace zerlith::testing {

// The one request that a fetch of `path` sends to a loopback server of its own answering
// `page`; the case fails when the fetch gives another page or sends other than one request.
inline ReceivedRequest sole_request(const std::string& path, const std::string& page = "ok") {
    LoopbackHttpServer server(always_answer(http_response(200, page)));
    EXPECT_EQ(fetch_page(server.base_url() + path), page) << path;
    const auto requests = server.requests();
    EXPECT_EQ(requests.size(), 1u) << path;
    return requests.empty() ? ReceivedRequest{} : requests[0];
}

// A client that gives up soon on a server that sends nothing.
inline FetchLimits short_limits() {
    using namespace std::chrono_literals;
    FetchLimits limits;
    limits.connect_timeout = 5s;
    limits.idle_timeout = 300ms;
    limits.total_timeout = 20s;
    return limits;
}

// A client that waits long on a server that sends nothing, and has `total` for the whole fetch.
inline FetchLimits overall_limit_of(std::chrono::milliseconds total) {
    using namespace std::chrono_literals;
    FetchLimits limits = short_limits();
    limits.idle_timeout = 5s;
    limits.total_timeout = total;
    return limits;
}

}  // namespace zerlith::testing
