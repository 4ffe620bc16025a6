// The limits of a page fetch (FetchLimits), on both builds (page_fetch_client.h): a server
// nobody listens at, one that goes idle, one that trickles past the overall time, and a body
// larger than a page may be.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "lookups/page_fetch.h"
#include "loopback_fetch.h"
#include "page_fetch_client.h"
#include "support/loopback_http_server.h"

namespace zerlith::testing {
namespace {

using namespace std::chrono_literals;

using PageFetch = PageFetchCase;

TEST_F(PageFetch, UnreachableServerGivesTheEmptyPage) {
    std::string url;
    {
        LoopbackHttpServer closed(always_answer(""));
        url = closed.base_url() + "/";
    }  // the port is free again: nobody listens
    EXPECT_EQ(fetch_page(url, short_limits()), "");
}

// The idle limit: nothing has arrived for the idle time.
TEST_F(PageFetch, ServerThatSendsNothingIsLeftAfterTheIdleTime) {
    std::promise<bool> client_left;
    LoopbackHttpServer server(
        [&](const ReceivedRequest&, Connection& c) { client_left.set_value(c.hold(60s)); });
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "");
    EXPECT_TRUE(client_left.get_future().get());  // the client hung up, not the server
}

TEST_F(PageFetch, ServerThatStallsMidBodyKeepsWhatArrived) {
    std::promise<bool> client_left;
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\nthe first part");
        client_left.set_value(c.hold(60s));
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "the first part");
    EXPECT_TRUE(client_left.get_future().get());
}

TEST_F(PageFetch, TricklingServerIsCutAtTheOverallLimit) {
    std::promise<bool> client_left;
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\n\r\n");
        // A byte every 100 ms is never idle for long, yet would take 100 s to finish.
        client_left.set_value(!c.trickle(std::string(1000, 'x'), 100ms));
    });
    const ByteSet page = fetch_page(server.base_url() + "/", overall_limit_of(1500ms));
    EXPECT_GT(page.size(), 0u);
    EXPECT_LT(page.size(), 1000u);
    EXPECT_EQ(page, std::string(page.size(), 'x'));
    EXPECT_TRUE(client_left.get_future().get());
}

// Each request keeps its own overall time while others run: a request that comes later with
// a nearer deadline is cut at it, not at the earlier one's.
TEST_F(PageFetch, NearDeadlineIsKeptBesideAFarOneUnderWay) {
    std::promise<void> distant_under_way;
    LoopbackHttpServer server([&](const ReceivedRequest& r, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\n\r\n");
        if (r.target == "/distant") {
            distant_under_way.set_value();
            c.trickle(std::string(30, 'f'), 100ms);  // 3 s
        } else {
            c.trickle(std::string(1000, 'n'), 10ms);  // 10 s, well within the distant limit
        }
    });
    auto distant_page = std::async(std::launch::async, [&] {
        return fetch_page(server.base_url() + "/distant", overall_limit_of(60s));
    });
    distant_under_way.get_future().get();
    const ByteSet nearer_page = fetch_page(server.base_url() + "/nearer", overall_limit_of(1500ms));
    EXPECT_GT(nearer_page.size(), 0u);
    EXPECT_LT(nearer_page.size(), 1000u);
    EXPECT_EQ(distant_page.get(), std::string(30, 'f'));
}

// The overall limit while the head arrives.
TEST_F(PageFetch, HeadThatNeverEndsIsCutAtTheOverallLimit) {
    ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(FetchDifference::kHeadThatNeverEnds);
    std::promise<bool> client_left;
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\n");
        client_left.set_value(!c.trickle(std::string(100000, 'h'), 10ms));
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/", overall_limit_of(1500ms)), "");
    EXPECT_TRUE(client_left.get_future().get());
}

TEST_F(PageFetch, HugeBodyIsCutAtThirtyTwoMebibytes) {
    const std::size_t announced = std::size_t{40} << 20;
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n");
        const std::string chunk(1 << 20, 'z');
        for (std::size_t sent = 0; sent < announced; sent += chunk.size()) {
            if (!c.send(chunk))
                return;
        }
    });
    const ByteSet page = fetch_page(server.base_url() + "/");
    EXPECT_EQ(page.size(), std::size_t{32} << 20);
    EXPECT_EQ(page.find_first_not_of('z'), std::string::npos);
}

}  // namespace
}  // namespace zerlith::testing
