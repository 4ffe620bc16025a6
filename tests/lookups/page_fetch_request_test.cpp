// The request a page fetch sends, on both builds (page_fetch_client.h): the request line and
// headers the system has always sent, the URL as the client splits it, and the URLs it
// refuses before it connects.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lookups/page_fetch.h"
#include "loopback_fetch.h"
#include "page_fetch_client.h"
#include "support/loopback_http_server.h"

namespace zerlith::testing {
namespace {

using namespace std::string_literals;

using PageFetch = PageFetchCase;

TEST_F(PageFetch, SendsAnHttp10GetWithTheClientsHeaders) {
    LoopbackHttpServer server(always_answer(http_response(200, "hello")));
    EXPECT_EQ(fetch_page(server.base_url() + "/tool/pr/index.php?website=a.com"), "hello");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& r = requests[0];
    EXPECT_EQ(r.request_line, "GET /tool/pr/index.php?website=a.com HTTP/1.0");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(r.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    if (sends_one_accept_header()) {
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
        EXPECT_EQ(sole_request(c.path).target, c.target) << c.what;
    }
}

// GBK bytes of the path and the query go on the request line as they are.
TEST_F(PageFetch, RequestLineCarriesTheGbkBytesOfTheUrl) {
    ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(FetchDifference::kHighBytesOnTheRequestLine);
    for (const std::string& path :
         {"/baidu/\xd6\xd0\xce\xc4.com/"s, "/baidu?word=\xb0\xd9\xb6\xc8.com"s}) {
        EXPECT_EQ(sole_request(path).request_line, "GET " + path + " HTTP/1.0");
    }
}

TEST_F(PageFetch, UrlThatCannotBeOneRequestLineSendsNothing) {
    LoopbackHttpServer server(always_answer(http_response(200, "must not be fetched")));
    for (const std::string& bad :
         {"/list?d=a.com\nb.com"s, "/a\rb"s, "/a\tb"s, "/a\x01"s, "/a\x7f"s, "/a\0b"s}) {
        EXPECT_EQ(fetch_page(server.base_url() + bad), "");
    }
    EXPECT_EQ(server.connection_count(), 0u);
}

// Everything from the first "#" never goes on the wire, so what follows it cannot refuse
// the URL: a domain list with LF line ends makes such URLs.
TEST_F(PageFetch, ControlBytesAfterANumberSignAreDroppedWithIt) {
    for (const std::string& tail : {"#x\nefgh.com"s, "#\r\n"s, "#\t"s, "#a\0b"s, "#\x7f"s}) {
        EXPECT_EQ(sole_request("/pr?website=abcd.com" + tail, "fetched").target,
                  "/pr?website=abcd.com");
    }
}

TEST_F(PageFetch, UrlsThatCannotBeSplitGiveTheEmptyPage) {
    EXPECT_EQ(fetch_page(""), "");
    EXPECT_EQ(fetch_page("not a url"), "");
    EXPECT_EQ(fetch_page("http://127.0.0.1:99999/"), "");
    LoopbackHttpServer server(always_answer(http_response(200, "must not be fetched")));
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
        if (!runs_here(c.differs, "a blank past the limit"))
            continue;
        const std::size_t before = server.requests().size();
        EXPECT_EQ(fetch_page(c.url), c.fetched ? "fetched" : "") << c.url.size();
        EXPECT_EQ(server.requests().size(), before + (c.fetched ? 1 : 0)) << c.url.size();
    }
}

}  // namespace
}  // namespace zerlith::testing
