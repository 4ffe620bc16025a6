// The page a fetch gives, on both builds (page_fetch_client.h): the body whatever the
// response, and where a body ends: at its Content-Length, or else at the server's close.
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
using namespace std::string_literals;

using PageFetch = PageFetchCase;

TEST_F(PageFetch, BodyComesBackWhateverTheResponseShape) {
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
    for (const Case& c : cases) {
        LoopbackHttpServer server(always_answer(c.response));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), c.body) << c.what;
    }
}

// A Content-Length that is no decimal number announces nothing: the body is read until the
// server ends it, as when there is none.
TEST_F(PageFetch, ContentLengthThatIsNoNumberLosesNothing) {
    const std::string body = "<img src=\"../img/pr/4\r\n\">";
    for (const std::string& value :
         {"-1"s, "-0"s, "+0"s, "abc"s, ""s, "12x"s, "1 2"s, "99999999999999999999999"s}) {
        LoopbackHttpServer server(
            always_answer("HTTP/1.0 200 OK\r\nContent-Length: " + value + "\r\n\r\n" + body));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), body) << "Content-Length: " << value;
    }
}

TEST_F(PageFetch, PositiveContentLengthEndsTheBody) {
    LoopbackHttpServer server([](const ReceivedRequest&, Connection& c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello and more");
        c.hold(60s);
    });
    EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "hello");
}

// A Content-Length of 0 ends the body with the head, also when the server keeps the
// connection open (as a keep-alive server does) and sends more: the client hangs up first.
TEST_F(PageFetch, ContentLengthOfZeroEndsTheBodyAtOnce) {
    for (const std::string& value : {"0"s, "000"s}) {
        std::promise<bool> client_left;
        LoopbackHttpServer server([&](const ReceivedRequest&, Connection& c) {
            c.send("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: " + value +
                   "\r\n\r\nnot part of the page");
            client_left.set_value(c.hold(60s));
        });
        EXPECT_EQ(fetch_page(server.base_url() + "/", short_limits()), "")
            << "Content-Length: " << value;
        if (runs_here(FetchDifference::kHangsUpAfterAnEmptyBody, "the client hangs up")) {
            EXPECT_TRUE(client_left.get_future().get()) << "Content-Length: " << value;
        }
    }
}

// A server that answers with the body alone and closes, as HTTP/0.9 servers do.
TEST_F(PageFetch, ReplyWithoutStatusLineIsTheBody) {
    ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(FetchDifference::kReplyWithoutStatusLine);
    for (const std::string& body :
         {"../img/pr/4\r\n"s, "<html>\xb0\xd9\xb6\xc8</html>"s, "\x8f\x01\x02"s, "HTML"s}) {
        LoopbackHttpServer server(always_answer(body));
        EXPECT_EQ(fetch_page(server.base_url() + "/"), body);
    }
}

}  // namespace
}  // namespace zerlith::testing
