// The page fetch on WinINet against a real server on loopback: the request the system has
// always sent, the body whatever the response, and the limits of FetchLimits kept by
// WinINet's own means. Cases where Wine's WinINet differs from Windows' are skipped under
// Wine with the reason.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "lookups/page_fetch.h"
#include "support/loopback_http_server.h"
#include "support/under_wine.h"

namespace zerlith {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::always_answer;
using testing::Connection;
using testing::http_response;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;

// Limits the tests share: a 300 ms idle time lets a silent or stalled server end the fetch
// quickly, while 20 s overall leaves room for whole bodies. The tests that trickle bytes raise the
// idle time to 5 s and cut the overall time to 1500 ms instead.
FetchLimits short_limits() {
    FetchLimits limits;
    limits.connect_timeout = 5s;
    limits.idle_timeout = 300ms;
    limits.total_timeout = 20s;
    return limits;
}

// One fetch, then the single request the server recorded is checked: the HTTP/1.0 request line
// with the path and query as given, the fixed User-Agent, and a Host that carries the loopback
// port.
TEST(PageFetchOnWinInet, SendsAnHttp10GetWithTheClientsHeaders) {
    LoopbackHttpServer server(always_answer(http_response(200, "hello")));
    EXPECT_EQ(fetch_page(server.base_url() + "/tool/pr/index.php?website=a.com"), "hello");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& r = requests[0];
    EXPECT_EQ(r.request_line, "GET /tool/pr/index.php?website=a.com HTTP/1.0");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(r.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    // The accept-type entry and the extra header text both ask for any media type.
    ASSERT_GE(r.header_count("Accept"), 1);
    // More than one Accept header may arrive, so each one is checked rather than the first alone.
    for (const auto& [name, value] : r.headers) {
        if (name == "Accept") {
            EXPECT_EQ(value, "*/*");
        }
    }
}

// Each case gives the server's whole reply and the page the fetch must return. Status, framing,
// embedded zero bytes, GBK bytes and bodies too large for one read must all leave the body byte
// for byte.
TEST(PageFetchOnWinInet, BodyComesBackWhateverTheResponseShape) {
    struct Case {
        const char* what;
        std::string response;
        std::string body;
    };
    const Case cases[] = {
        {"error status keeps its body", http_response(500, "<b>oops</b>"), "<b>oops</b>"},
        {"404 body", http_response(404, "gone"), "gone"},
        {"no Content-Length: body until close", http_response(200, "until close", false),
         "until close"},
        {"zero bytes stay in the page", http_response(200, "a\0b\0c"s), "a\0b\0c"s},
        {"empty body is the empty page", http_response(200, ""), ""},
        {"transfer broken off keeps what arrived",
         "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nfirst forty bytes of a hundred........",
         "first forty bytes of a hundred........"},
        {"GBK bytes untouched", http_response(200, "\xb0\xd9\xb6\xc8"), "\xb0\xd9\xb6\xc8"},
        {"a body larger than one read", http_response(200, std::string(250000, 'b'), false),
         std::string(250000, 'b')},
        {"a body larger than one read, announced", http_response(200, std::string(250000, 'c')),
         std::string(250000, 'c')},
    };
    // Each case gets a fresh server, so one reply never meets another case's request.
    for (const Case& c : cases) {
        LoopbackHttpServer server(always_answer(c.response));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), c.body) << c.what;
    }
}

// A Content-Length that is no number makes each read ask for 10240 bytes; the body still
// runs until the server ends it.
TEST(PageFetchOnWinInet, ContentLengthThatIsNoNumberLosesNothing) {
    // The body holds a CR LF, so the fetch must not stop at a line end. At 25 bytes, it is longer
    // than the 12 a lenient reading of "12x" would give.
    const std::string body = "<img src=\"../img/pr/4\r\n\">";
    // "+0" and "12x" must not be read as 0 or 12: either would cut the 25-byte body short, yet the
    // whole body is expected.
    for (const std::string& value : {"-1"s, "+0"s, "abc"s, "12x"s}) {
        LoopbackHttpServer server(
            always_answer("HTTP/1.0 200 OK\r\nContent-Length: " + value + "\r\n\r\n" + body));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), body) << "Content-Length: " << value;
    }
}

// The server sends 9 bytes past the announced 5 and keeps the connection open for 60 s. Only the
// length can end the body at "hello", without the extra bytes.
TEST(PageFetchOnWinInet, PositiveContentLengthEndsTheBody) {
    LoopbackHttpServer server([](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello and more");
        c.hold(60s);
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "hello");
}

// No body byte will come to end a body announced empty, even when the server keeps the
// connection open: the fetch ends with the head, well before the idle limit.
TEST(PageFetchOnWinInet, ContentLengthOfZeroEndsTheBodyAtOnce) {
    LoopbackHttpServer server([](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nnot part of the page");
        c.hold(60s);
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "");
}

// The whole reply, with no status line or headers, is taken as the page.
TEST(PageFetchOnWinInet, ReplyWithoutStatusLineIsTheBody) {
    ZERLITH_SKIP_UNDER_WINE("its WinINet gives no body for a reply without a status line");
    LoopbackHttpServer server(always_answer("../img/pr/4\r\n"));
    EXPECT_EQ(fetch_page(server.base_url() + "/"), "../img/pr/4\r\n");
}

// The server answers /start with a 302 pointing to /final. The page is the second reply's body,
// not "moved", and the second recorded request is for /final.
TEST(PageFetchOnWinInet, FollowsRedirects) {
    LoopbackHttpServer server([](const ReceivedRequest& r, Connection& c) {
        if (r.target == "/start")
            c.send(http_response(302, "moved", true, "Location: /final\r\n"));
        else
            c.send(http_response(200, "final page"));
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/start"), "final page");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].target, "/final");
}

TEST(PageFetchOnWinInet, UrlIsSentAsTheClientSplitsIt) {
    struct Case {
        const char* what;
        std::string path;
        std::string target;
    };
    // The target is what the server receives. The fragment is gone, dot segments are resolved,
    // only the blank is escaped, and an existing %3A is not escaped a second time.
    const Case cases[] = {
        {"everything from # is dropped", "/baidu?word=a.com#x/", "/baidu?word=a.com"},
        {"dot segments resolved", "/a/./b/../c?q=1", "/a/c?q=1"},
        {"blank goes as %20", "/baidu?word= a.com", "/baidu?word=%20a.com"},
        {"blank in the path", "/baidu/ a.com/", "/baidu/%20a.com/"},
        {"unsafe bytes unencoded", "/q?w=<b>\"|^`{}", "/q?w=<b>\"|^`{}"},
        {"percent sequences kept", "/s?wd=domain%3Aa.com", "/s?wd=domain%3Aa.com"},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server(always_answer(http_response(200, "ok")));
        EXPECT_EQ(fetch_page(server.base_url() + c.path), "ok") << c.what;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].target, c.target) << c.what;
    }
}

// Windows' ANSI client sends the bytes of the object as they are.
TEST(PageFetchOnWinInet, RequestLineCarriesTheGbkBytesOfTheUrl) {
    ZERLITH_SKIP_UNDER_WINE("its WinINet clears the high bit of every path byte of 0x80 and above");
    const std::string paths[] = {"/baidu/\xd6\xd0\xce\xc4.com/",
                                 "/baidu?word=\xb0\xd9\xb6\xc8.com"};
    for (const std::string& path : paths) {
        LoopbackHttpServer server(always_answer(http_response(200, "ok")));
        EXPECT_EQ(fetch_page(server.base_url() + path), "ok");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].request_line, "GET " + path + " HTTP/1.0");
    }
}

// One server serves every bad URL. A connection count of zero shows the refusal comes before any
// connection, not from the server.
TEST(PageFetchOnWinInet, UrlThatCannotBeOneRequestLineSendsNothing) {
    LoopbackHttpServer server(always_answer(http_response(200, "must not be fetched")));
    for (const std::string& bad :
         {"/list?d=a.com\nb.com"s, "/a\rb"s, "/a\tb"s, "/a\x01"s, "/a\x7f"s, "/a\0b"s}) {
        EXPECT_EQ(fetch_page(server.base_url() + bad), "");
    }
    EXPECT_EQ(server.connection_count(), 0u);
}

// The same control bytes as in the refused URLs pass when a '#' comes before them: they go with
// the fragment, and the target ends before it.
TEST(PageFetchOnWinInet, ControlBytesAfterANumberSignAreDroppedWithIt) {
    for (const std::string& tail : {"#x\nefgh.com"s, "#\r\n"s, "#\t"s, "#a\0b"s, "#\x7f"s}) {
        LoopbackHttpServer server(always_answer(http_response(200, "fetched")));
        EXPECT_EQ(fetch_page(server.base_url() + "/pr?website=abcd.com" + tail), "fetched");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].target, "/pr?website=abcd.com");
    }
}

// An empty string, text with no scheme, and an ftp URL all give the empty page. The ftp URL points
// at a live server, yet no connection is made to it.
TEST(PageFetchOnWinInet, UrlsThatCannotBeSplitGiveTheEmptyPage) {
    EXPECT_EQ(fetch_page(""), "");
    EXPECT_EQ(fetch_page("not a url"), "");
    LoopbackHttpServer server(always_answer(http_response(200, "must not be fetched")));
    EXPECT_EQ(fetch_page("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"), "");
    EXPECT_EQ(server.connection_count(), 0u);
}

// The cracker's buffers: user name and password 128 bytes each, the path with its query and
// fragment 2048 bytes (the fragment dropped only after the split).
TEST(PageFetchOnWinInet, SplitLimitsOfUserPasswordAndPath) {
    LoopbackHttpServer server(always_answer(http_response(200, "fetched")));
    const std::string at = "@127.0.0.1:" + std::to_string(server.port());
    const std::string base = server.base_url();
    struct Case {
        std::string url;
        bool fetched;
    };
    // Worked limits: "/" plus 2047 bytes is 2048 and is fetched, while "/" plus 2048 is 2049 and
    // is refused. 1 + 1999 + 1 + 47 = 2048 passes with a query or a fragment, and 48 instead of 47
    // fails in both. The user name and password pass at 128 bytes and fail at 129.
    const Case cases[] = {
        {"http://" + std::string(128, 'u') + ":" + std::string(128, 'p') + at + "/", true},
        {"http://" + std::string(129, 'u') + ":p" + at + "/", false},
        {"http://u:" + std::string(129, 'p') + at + "/", false},
        {base + "/" + std::string(2047, 'a'), true},
        {base + "/" + std::string(1999, 'a') + "?" + std::string(47, 'q'), true},
        {base + "/" + std::string(2048, 'a'), false},
        {base + "/" + std::string(1999, 'a') + "?" + std::string(48, 'q'), false},
        {base + "/" + std::string(1999, 'a') + "#" + std::string(47, 'f'), true},
        {base + "/" + std::string(1999, 'a') + "#" + std::string(48, 'f'), false},
    };
    // The request count taken before each case shows that the case added exactly one request or
    // none. The URL's size in the output tells the failing case apart.
    for (const Case& c : cases) {
        const std::size_t before = server.requests().size();
        EXPECT_EQ(fetch_page(c.url), c.fetched ? "fetched" : "") << c.url.size();
        EXPECT_EQ(server.requests().size(), before + (c.fetched ? 1 : 0)) << c.url.size();
    }
}

// Once the server object is destroyed, its port is no longer listened on, so the fetch fails to
// connect and gives the empty page.
TEST(PageFetchOnWinInet, UnreachableServerGivesTheEmptyPage) {
    std::string url;
    {
        LoopbackHttpServer closed(always_answer(""));
        url = closed.base_url() + "/";
    }  // the port is free again: nobody listens
    EXPECT_EQ(fetch_page(url, short_limits()), "");
}

// The receive time-out: nothing has arrived for the idle time.
TEST(PageFetchOnWinInet, ServerThatSendsNothingIsLeftAfterTheIdleTime) {
    // hold's result reaches the test through the promise, so it can check afterwards who ended the
    // connection.
    std::promise<bool> client_left;
    LoopbackHttpServer server(
        [&](const ReceivedRequest&, Connection& c) { client_left.set_value(c.hold(60s)); });
    // No byte ever comes, so the 300 ms idle limit ends the fetch long before the server's 60 s
    // hold, with the empty page.
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "");
    EXPECT_TRUE(client_left.get_future().get());  // the client hung up, not the server
}

TEST(PageFetchOnWinInet, ServerThatStallsMidBodyKeepsWhatArrived) {
    std::promise<bool> client_left;
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\nthe first part");
        client_left.set_value(c.hold(60s));
    });
    // Only 14 of the 1000 announced bytes arrive. The idle limit ends the fetch, and those bytes
    // are kept as the page.
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "the first part");
    EXPECT_TRUE(client_left.get_future().get());
}

// The overall time, looked at between reads: a byte every 100 ms is never idle for long,
// yet the body would take 100 s.
TEST(PageFetchOnWinInet, TricklingServerIsCutAtTheOverallLimit) {
    std::promise<bool> client_left;
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\n\r\n");
        // A false result from trickle is taken as the client leaving before all 1000 bytes went
        // out.
        client_left.set_value(!c.trickle(std::string(1000, 'x'), 100ms));
    });
    // At one byte per 100 ms, a 5 s idle time is never reached. The 1500 ms overall time leaves
    // room for roughly 15 bytes, well under the 1000 sent in total.
    FetchLimits limits = short_limits();
    limits.idle_timeout = 5s;
    limits.total_timeout = 1500ms;
    const ByteSet page = fetch_page(server.base_url() + "/", limits);
    EXPECT_GT(page.size(), 0u);
    EXPECT_LT(page.size(), 1000u);
    EXPECT_EQ(page, std::string(page.size(), 'x'));
    EXPECT_TRUE(client_left.get_future().get());
}

// Each request keeps its own overall time while others run: one watch serves them all, and a
// request that comes later with a nearer deadline is cut at it, not at the earlier one's.
TEST(PageFetchOnWinInet, NearDeadlineIsKeptBesideAFarOneUnderWay) {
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
    FetchLimits distant_limits = short_limits();
    distant_limits.idle_timeout = 5s;
    distant_limits.total_timeout = 60s;
    // The distant fetch runs on a thread of its own. The wait on the promise makes the nearer
    // fetch start only after the server has the distant request.
    auto distant_page = std::async(std::launch::async, [&] {
        return fetch_page(server.base_url() + "/distant", distant_limits);
    });
    distant_under_way.get_future().get();
    FetchLimits nearer_limits = distant_limits;
    nearer_limits.total_timeout = 1500ms;
    // The nearer body would take 1000 × 10 ms = 10 s and must be cut near 1.5 s. The distant one,
    // 30 × 100 ms = 3 s, must still arrive whole within its 60 s.
    const ByteSet nearer_page = fetch_page(server.base_url() + "/nearer", nearer_limits);
    EXPECT_GT(nearer_page.size(), 0u);
    EXPECT_LT(nearer_page.size(), 1000u);
    EXPECT_EQ(distant_page.get(), std::string(30, 'f'));
}

// The overall time while the head arrives: the request is closed under the client.
TEST(PageFetchOnWinInet, HeadThatNeverEndsIsCutAtTheOverallLimit) {
    ZERLITH_SKIP_UNDER_WINE(
        "closing a request handle does not end an HttpSendRequestA under way in its WinINet");
    std::promise<bool> client_left;
    // A status line comes, then 'h' bytes with no blank line to end the head: 100000 × 10 ms, or
    // 1000 s. No body ever begins, so the page is empty.
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\n");
        client_left.set_value(!c.trickle(std::string(100000, 'h'), 10ms));
    });
    FetchLimits limits = short_limits();
    limits.idle_timeout = 5s;
    limits.total_timeout = 1500ms;
    EXPECT_EQ(fetch_page(server.base_url() + "/", limits), "");
    EXPECT_TRUE(client_left.get_future().get());
}

TEST(PageFetchOnWinInet, HugeBodyIsCutAtThirtyTwoMebibytes) {
    // 40 MiB is 41943040 bytes, sent in 1 MiB chunks. The server loop stops at the first failed
    // send, once the client has closed.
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
    // The page stops at exactly 32 MiB, 33554432 bytes, all 'z', although 8 MiB more were
    // announced.
    EXPECT_EQ(page.size(), std::size_t{32} << 20);
    EXPECT_EQ(page.find_first_not_of('z'), std::string::npos);
}

TEST(PageFetchOnWinInet, ConcurrentFirstFetchesAllGetTheirPages) {
    // Each test runs in a process of its own, so these are the process's first fetches.
    LoopbackHttpServer server([](const ReceivedRequest& r, Connection& c) {
        c.send(http_response(200, "page " + r.target));
    });
    constexpr int kThreads = 8;
    // The latch lets all eight threads start fetching at the same moment. Each writes only its own
    // slot, and its distinct path lets every page be matched to its thread.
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
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(pages[static_cast<std::size_t>(i)], "page /" + std::to_string(i));
}

}  // namespace
}  // namespace zerlith
