// The page fetch against a real server on loopback, on both builds (libcurl on Linux,
// WinINet on Windows): the request the system has always sent, the body whatever the
// response, and the limits of FetchLimits. page_fetch_client.h names where a build differs.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lookups/page_fetch.h"
#include "page_fetch_client.h"
#include "support/loopback_http_server.h"

namespace zerlith {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::always_answer;
using testing::Connection;
using testing::FetchDifference;
using testing::http_response;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;

using PageFetch = testing::PageFetchCase;

// Gives each test a fixed budget: 5 s to connect to loopback, 300 ms without data before the
// client gives up, and 20 s overall. The short idle time keeps stall tests to a fraction of a
// second, even though their servers hold the connection for 60 s. Tests of the overall limit raise
// the idle time above the total, so the total is what cuts.
FetchLimits short_limits() {
    FetchLimits limits;
    limits.connect_timeout = 5s;
    limits.idle_timeout = 300ms;
    limits.total_timeout = 20s;
    return limits;
}

TEST_F(PageFetch, SendsAnHttp10GetWithTheClientsHeaders) {
    LoopbackHttpServer server(always_answer(http_response(200, "hello")));
    EXPECT_EQ(fetch_page(server.base_url() + "/tool/pr/index.php?website=a.com"), "hello");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& r = requests[0];
    EXPECT_EQ(r.request_line, "GET /tool/pr/index.php?website=a.com HTTP/1.0");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(r.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    if (testing::sends_one_accept_header()) {
        EXPECT_EQ(r.header_count("Accept"), 1);
    } else {
        EXPECT_GE(r.header_count("Accept"), 1);
    }
    for (const auto& [name, value] : r.headers) {
        if (name == "Accept") {
            EXPECT_EQ(value, "*/*");
        }
    }
    EXPECT_EQ(r.header_count("Accept-Encoding"), 0);  // the body arrives as the server sent it
}

// Each case starts its own server, so a response never leaks into the next case.
TEST_F(PageFetch, BodyComesBackWhateverTheResponseShape) {
    struct Case {
        const char* what;
        std::string response;
        std::string body;
    };
    // The "s" suffix makes the literals std::string with their zero bytes. Without it, "a\0b\0c"
    // would stop at "a". The broken-off case announces 100 bytes and sends fewer before closing,
    // yet the partial body is expected back.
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
    for (const Case& c : cases) {
        LoopbackHttpServer server(always_answer(c.response));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), c.body) << c.what;
    }
}

// A Content-Length that is no decimal number announces nothing: the body is read until the
// server ends it, as when there is none.
TEST_F(PageFetch, ContentLengthThatIsNoNumberLosesNothing) {
    // The body carries a CR LF of its own, so reading must go on past a line end until the server
    // closes.
    const std::string body = "<img src=\"../img/pr/4\r\n\">";
    // These cover a sign, no digits, trailing text, an inner blank, and 23 digits, which is more
    // than a 64-bit length can hold. Each must leave the length unannounced rather than truncate
    // the body.
    for (const std::string& value :
         {"-1"s, "-0"s, "+0"s, "abc"s, ""s, "12x"s, "1 2"s, "99999999999999999999999"s}) {
        LoopbackHttpServer server(
            always_answer("HTTP/1.0 200 OK\r\nContent-Length: " + value + "\r\n\r\n" + body));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), body) << "Content-Length: " << value;
    }
}

TEST_F(PageFetch, PositiveContentLengthEndsTheBody) {
    // The server sends 5 body bytes plus extra text and then holds the line open. A client that
    // ignored the length would keep reading and return "hello and more" once its 300 ms idle time
    // ran out.
    LoopbackHttpServer server([](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello and more");
        c.hold(60s);
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "hello");
}

// A Content-Length of 0 ends the body with the head, also when the server keeps the
// connection open (as a keep-alive server does) and sends more: the client hangs up first.
TEST_F(PageFetch, ContentLengthOfZeroEndsTheBodyAtOnce) {
    // "000" shows that the value is read as a number, not compared with the text "0".
    for (const std::string& value : {"0"s, "000"s}) {
        // A fresh promise for each value, because a std::promise can be set only once.
        std::promise<bool> client_left;
        LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
            c.send("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: " + value +
                   "\r\n\r\nnot part of the page");
            // The value of hold goes into the promise, and the test reads true as the client
            // having hung up first.
            client_left.set_value(c.hold(60s));
        });
        EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "")
            << "Content-Length: " << value;
        // On a build that names this difference, the body is still checked but the hang-up is not.
        if (testing::runs_here(FetchDifference::kHangsUpAfterAnEmptyBody, "the client hangs up")) {
            EXPECT_TRUE(client_left.get_future().get()) << "Content-Length: " << value;
        }
    }
}

// A server that answers with the body alone and closes, as HTTP/0.9 servers do.
TEST_F(PageFetch, ReplyWithoutStatusLineIsTheBody) {
    // The macro skips the whole test on a build where this reply is known to be handled
    // differently.
    ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(FetchDifference::kReplyWithoutStatusLine);
    // None of these bodies is a status line. The last one starts with the same two letters as
    // "HTTP".
    for (const std::string& body :
         {"../img/pr/4\r\n"s, "<html>\xb0\xd9\xb6\xc8</html>"s, "\x8f\x01\x02"s, "HTML"s}) {
        LoopbackHttpServer server(always_answer(body));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), body);
    }
}

// /start answers with a 302 that sets a cookie. /final is the page. Any other target echoes back
// the Cookie header it received.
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
    // Two requests, /start and then /final, mean the redirect was followed exactly once.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].target, "/final");
    std::string later;
    // The later fetch runs on another thread, so the cookie has to live beyond the thread and the
    // call that received it.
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
    // Worked example: "final/…" against /dir/start?old replaces "start" and gives /dir/final/…. A
    // query alone keeps /dir/start and swaps the query. "../up/./" from /dir/ climbs to /up/ and
    // drops "#…". In each case blanks become %20 and GBK bytes stay.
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
        // A case that names a difference is skipped on the build that has it. The case name is
        // given as the reason.
        if (!testing::runs_here(c.differs, c.what))
            continue;
        // c is captured by reference. It is declared in the same iteration as the server, so it
        // outlives the handler's use of it.
        LoopbackHttpServer server([&](const ReceivedRequest& r, Connection& conn) {
            std::string location = c.location;
            // The server's port is known only once it is running. So "HOST" is filled in with the
            // Host header the client sent, and the network-path and absolute-URL cases point back
            // at this server.
            if (const std::size_t host = location.find("HOST"); host != std::string::npos)
                location.replace(host, 4, r.header("Host"));
            // Only the first exact target is redirected, and every other target gets the final
            // page. A wrongly resolved target therefore still fetches, and only the request-line
            // check below catches it.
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
    // Every request, including /loop itself, is redirected to /loop again.
    LoopbackHttpServer server(
        always_answer(http_response(302, "again", true, "Location: /loop\r\n")));
    EXPECT_EQ(fetch_page(server.base_url() + "/loop"), "");
    // More than five requests shows that the client followed several redirects before giving up.
    EXPECT_GT(server.requests().size(), 5u);
}

TEST_F(PageFetch, UrlIsSentAsTheClientSplitsIt) {
    struct Case {
        const char* what;
        std::string path;
        std::string target;
    };
    const Case cases[] = {
        {"everything from # is dropped", "/baidu?word=a.com#x/", "/baidu?word=a.com"},
        {"dot segments resolved", "/a/./b/../c?q=1", "/a/c?q=1"},
        {"blank goes as %20", "/baidu?word= a.com", "/baidu?word=%20a.com"},
        {"blank in the path", "/baidu/ a.com/", "/baidu/%20a.com/"},
        {"unsafe bytes unencoded", "/q?w=<b>\"|^`{}", "/q?w=<b>\"|^`{}"},
        {"percent sequences kept", "/s?wd=domain%3Aa.com", "/s?wd=domain%3Aa.com"},
    };
    for (const Case& c : cases) {
        // A new server per case, so requests() holds only this case's single request.
        LoopbackHttpServer server(always_answer(http_response(200, "ok")));
        EXPECT_EQ(fetch_page(server.base_url() + c.path), "ok") << c.what;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].target, c.target) << c.what;
    }
}

// GBK bytes of the path and the query go on the request line as they are.
TEST_F(PageFetch, RequestLineCarriesTheGbkBytesOfTheUrl) {
    ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(FetchDifference::kHighBytesOnTheRequestLine);
    // The first path has GBK bytes in a path segment and the second has them in the query.
    const std::string paths[] = {"/baidu/\xd6\xd0\xce\xc4.com/",
                                 "/baidu?word=\xb0\xd9\xb6\xc8.com"};
    for (const std::string& path : paths) {
        LoopbackHttpServer server(always_answer(http_response(200, "ok")));
        EXPECT_EQ(fetch_page(server.base_url() + path), "ok");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].request_line, "GET " + path + " HTTP/1.0");
    }
}

TEST_F(PageFetch, UrlThatCannotBeOneRequestLineSendsNothing) {
    LoopbackHttpServer server(always_answer(http_response(200, "must not be fetched")));
    // LF, CR, TAB, 0x01, DEL and NUL. The "s" suffix keeps the NUL inside the std::string.
    for (const std::string& bad :
         {"/list?d=a.com\nb.com"s, "/a\rb"s, "/a\tb"s, "/a\x01"s, "/a\x7f"s, "/a\0b"s}) {
        EXPECT_EQ(fetch_page(server.base_url() + bad), "");
    }
    // One server serves every bad URL, and no connection at all shows that each was refused before
    // connecting.
    EXPECT_EQ(server.connection_count(), 0u);
}

// Everything from the first "#" never goes on the wire, so what follows it cannot refuse
// the URL: a domain list with LF line ends makes such URLs.
TEST_F(PageFetch, ControlBytesAfterANumberSignAreDroppedWithIt) {
    // Each tail puts a control byte after the "#". The target sent must still end just before it.
    for (const std::string& tail : {"#x\nefgh.com"s, "#\r\n"s, "#\t"s, "#a\0b"s, "#\x7f"s}) {
        LoopbackHttpServer server(always_answer(http_response(200, "fetched")));
        EXPECT_EQ(fetch_page(server.base_url() + "/pr?website=abcd.com" + tail), "fetched");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].target, "/pr?website=abcd.com");
    }
}

TEST_F(PageFetch, UrlsThatCannotBeSplitGiveTheEmptyPage) {
    EXPECT_EQ(fetch_page(""), "");
    EXPECT_EQ(fetch_page("not a url"), "");
    // 99999 is above the highest TCP port, 65535, so the URL fails to split and nothing is
    // dialled.
    EXPECT_EQ(fetch_page("http://127.0.0.1:99999/"), "");
    LoopbackHttpServer server(always_answer(http_response(200, "must not be fetched")));
    // A server really listens on this port, so zero connections proves the ftp scheme was refused
    // before connecting, not just unanswered.
    EXPECT_EQ(fetch_page("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"), "");
    EXPECT_EQ(server.connection_count(), 0u);
}

// The split's limits: user name and password 128 bytes each, the path with its query and
// fragment 2048 bytes (the fragment dropped only after the split).
TEST_F(PageFetch, SplitLimitsOfUserPasswordAndPath) {
    LoopbackHttpServer server(always_answer(http_response(200, "fetched")));
    const std::string at = "@127.0.0.1:" + std::to_string(server.port());
    const std::string base = server.base_url();
    struct Case {
        std::string url;
        bool fetched;
        std::optional<FetchDifference> differs = std::nullopt;
    };
    // Lengths count the path after the port. "/" plus 2047 'a' is 2048 bytes and fetches, while
    // 2048 'a' is 2049 and is refused. "/" plus 1999 plus "?" plus 47 is also 2048. The fragment
    // counts too, although it is never sent. The blank case is 2048 bytes in the URL but 2050 on
    // the wire.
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
        // A blank counts as the one byte it is in the URL, though it goes as %20.
        {base + "/" + std::string(2046, 'a') + " ", true},
        {base + "/" + std::string(2047, 'a') + " ", false,
         FetchDifference::kBlankAtTheEndOfALongPath},
    };
    for (const Case& c : cases) {
        // Only the last case names a difference, so one fixed label serves as the skip reason.
        if (!testing::runs_here(c.differs, "a blank past the limit"))
            continue;
        // The server is shared, so each case counts only the requests it adds: one when fetched,
        // none when refused.
        const std::size_t before = server.requests().size();
        // The URL's length is printed on failure, since it is what tells the cases apart.
        EXPECT_EQ(fetch_page(c.url), c.fetched ? "fetched" : "") << c.url.size();
        EXPECT_EQ(server.requests().size(), before + (c.fetched ? 1 : 0)) << c.url.size();
    }
}

TEST_F(PageFetch, UnreachableServerGivesTheEmptyPage) {
    std::string url;
    {
        // The server is destroyed at the end of this block, which frees its port before the fetch
        // dials it.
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
        // 1000 bytes are announced but only 14 sent before the stall. The client keeps those 14
        // when the idle limit ends the wait.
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
    FetchLimits limits = short_limits();
    // A 5 s idle limit is never reached at a byte every 100 ms. The 1500 ms total cuts the body
    // after roughly 15 bytes.
    limits.idle_timeout = 5s;
    limits.total_timeout = 1500ms;
    const ByteSet page = fetch_page(server.base_url() + "/", limits);
    EXPECT_GT(page.size(), 0u);
    EXPECT_LT(page.size(), 1000u);
    // The page is only 'x' bytes: the head is not in it, and a partial body is kept.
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
            // This tells the test that the distant fetch has its response under way, so the nearer
            // fetch starts while the distant one is running.
            distant_under_way.set_value();
            c.trickle(std::string(30, 'f'), 100ms);  // 3 s
        } else {
            c.trickle(std::string(1000, 'n'), 10ms);  // 10 s, well within the distant limit
        }
    });
    FetchLimits distant_limits = short_limits();
    distant_limits.idle_timeout = 5s;
    distant_limits.total_timeout = 60s;
    // std::launch::async runs the distant fetch on its own thread. get() below waits for its page.
    auto distant_page = std::async(std::launch::async, [&] {
        return fetch_page(server.base_url() + "/distant", distant_limits);
    });
    distant_under_way.get_future().get();
    FetchLimits nearer_limits = distant_limits;
    // 1500 ms cuts the nearer 10 s trickle, while the distant fetch, at 3 s of its 60 s, must
    // still get all 30 bytes.
    nearer_limits.total_timeout = 1500ms;
    const ByteSet nearer_page = fetch_page(server.base_url() + "/nearer", nearer_limits);
    EXPECT_GT(nearer_page.size(), 0u);
    EXPECT_LT(nearer_page.size(), 1000u);
    EXPECT_EQ(distant_page.get(), std::string(30, 'f'));
}

// The overall limit while the head arrives.
TEST_F(PageFetch, HeadThatNeverEndsIsCutAtTheOverallLimit) {
    ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(FetchDifference::kHeadThatNeverEnds);
    std::promise<bool> client_left;
    LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
        // The status line is sent without the blank line that would end the head. 100000 'h' bytes
        // at one every 10 ms would take 1000 s.
        c.send("HTTP/1.0 200 OK\r\n");
        client_left.set_value(!c.trickle(std::string(100000, 'h'), 10ms));
    });
    FetchLimits limits = short_limits();
    limits.idle_timeout = 5s;
    limits.total_timeout = 1500ms;
    // The head never ends, so no body has begun and the page is empty.
    EXPECT_EQ(fetch_page(server.base_url() + "/", limits), "");
    EXPECT_TRUE(client_left.get_future().get());
}

TEST_F(PageFetch, HugeBodyIsCutAtThirtyTwoMebibytes) {
    // 40 MiB is announced and sent in 1 MiB chunks. The loop stops as soon as send fails once the
    // client has hung up.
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
    // Exactly 32 MiB, 33554432 bytes, all 'z', with no byte past the cut.
    EXPECT_EQ(page.size(), std::size_t{32} << 20);
    EXPECT_EQ(page.find_first_not_of('z'), std::string::npos);
}

TEST_F(PageFetch, ConcurrentFirstFetchesShareOneClient) {
    // Each test runs in a process of its own, so these are the process's first fetches.
    LoopbackHttpServer server([](const ReceivedRequest& r, Connection& c) {
        c.send(http_response(200, "page " + r.target, true, "Set-Cookie: seen=yes\r\n"));
    });
    constexpr int kThreads = 8;
    // The latch releases all eight threads together, so their first fetches overlap.
    std::latch start(kThreads);
    std::vector<std::string> pages(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own element, and its target comes back in its page, so a
            // mix-up between threads would show.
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
    if (!testing::runs_here(FetchDifference::kCookieOfConcurrentFirstFetches, "the cookie"))
        return;
    // Every thread has been joined, so this is the server's last request. Its Cookie header must
    // carry the cookie one of the eight received.
    fetch_page(server.base_url() + "/after");
    EXPECT_NE(server.requests().back().header("Cookie").find("seen=yes"), std::string::npos);
}

}  // namespace
}  // namespace zerlith
