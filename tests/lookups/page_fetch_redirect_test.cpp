// Redirects and cookies of a page fetch, on both builds (page_fetch_client.h): a Location is
// followed with its bytes as they came, a loop ends, and the cookies are the process's.
#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lookups/page_fetch.h"
#include "page_fetch_client.h"
#include "support/loopback_http_server.h"

namespace zerlith::testing {
namespace {

using PageFetch = PageFetchCase;

TEST_F(PageFetch, FollowsRedirectsAndKeepsCookiesForTheProcess) {
    LoopbackHttpServer server([](const ReceivedRequest& r, Connection& c) {
        if (r.target == "/start") {
            c.send(http_response(302, "moved", true,
                                 "Location: /final\r\nSet-Cookie: visit=one; Path=/\r\n"));
        } else if (r.target == "/final") {
            c.send(http_response(200, "final page"));
        } else {
            c.send(http_response(200, "cookie=" + r.header("Cookie")));
        }
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/start"), "final page");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].target, "/final");
    std::string later;
    std::thread other([&] { later = fetch_page(server.base_url() + "/other"); });
    other.join();
    EXPECT_EQ(later, "cookie=visit=one");
}

// A relative Location is resolved against the URL it answered with its bytes as they came,
// as an absolute one is: only a blank goes as %20.
TEST_F(PageFetch, RedirectKeepsTheBytesOfTheLocation) {
    struct Case {
        const char* what;
        std::string location;
        std::string target;
        std::optional<FetchDifference> differs = std::nullopt;
    };
    const Case cases[] = {
        {"absolute path", "/final?w=\xb0\xd9\xb6\xc8 x", "/final?w=\xb0\xd9\xb6\xc8%20x"},
        {"relative path", "final/\xd6\xd0 \xce\xc4?q= x", "/dir/final/\xd6\xd0%20\xce\xc4?q=%20x"},
        {"query alone", "?w=\xb0\xd9 x", "/dir/start?w=\xb0\xd9%20x",
         FetchDifference::kLocationOfAQueryAlone},
        {"dot segments", "../up/./\xb0\xd9#\xb6\xc8", "/up/\xb0\xd9",
         FetchDifference::kFragmentOfALocation},
        {"unsafe and percent bytes", "/q?w=<b>\"|^`{}%3A", "/q?w=<b>\"|^`{}%3A"},
        {"network path", "//HOST/net?\xb0\xd9 x", "/net?\xb0\xd9%20x"},
        {"absolute URL", "http://HOST/abs?\xb0\xd9 x", "/abs?\xb0\xd9%20x"},
    };
    for (const Case& c : cases) {
        if (!runs_here(c.differs, c.what))
            continue;
        LoopbackHttpServer server([&](const ReceivedRequest& r, Connection& conn) {
            std::string location = c.location;
            if (const std::size_t host = location.find("HOST"); host != std::string::npos)
                location.replace(host, 4, r.header("Host"));
            conn.send(r.target == "/dir/start?old"
                          ? http_response(302, "moved", true, "Location: " + location + "\r\n")
                          : http_response(200, "final page"));
        });
        EXPECT_EQ(fetch_page(server.base_url() + "/dir/start?old"), "final page") << c.what;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u) << c.what;
        EXPECT_EQ(requests[1].request_line, "GET " + c.target + " HTTP/1.0") << c.what;
    }
}

TEST_F(PageFetch, RedirectLoopEndsWithTheEmptyPage) {
    ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(FetchDifference::kRedirectLoop);
    LoopbackHttpServer server(
        always_answer(http_response(302, "again", true, "Location: /loop\r\n")));
    EXPECT_EQ(fetch_page(server.base_url() + "/loop"), "");
    EXPECT_GT(server.requests().size(), 5u);
}

TEST_F(PageFetch, ConcurrentFirstFetchesShareOneClient) {
    // Each test runs in a process of its own, so these are the process's first fetches.
    LoopbackHttpServer server([](const ReceivedRequest& r, Connection& c) {
        c.send(http_response(200, "page " + r.target, true, "Set-Cookie: seen=yes\r\n"));
    });
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::string> pages(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            pages[static_cast<std::size_t>(i)] =
                fetch_page(server.base_url() + "/" + std::to_string(i));
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(pages[static_cast<std::size_t>(i)], "page /" + std::to_string(i));
    }
    // The cookie any of them received is sent by the next fetch: one shared client state.
    if (!runs_here(FetchDifference::kCookieOfConcurrentFirstFetches, "the cookie"))
        return;
    fetch_page(server.base_url() + "/after");
    EXPECT_NE(server.requests().back().header("Cookie").find("seen=yes"), std::string::npos);
}

}  // namespace
}  // namespace zerlith::testing
