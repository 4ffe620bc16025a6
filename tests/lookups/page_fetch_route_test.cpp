// The route of a fetch: to the server itself or through the proxy the environment names, with
// the request line written for that route.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "lookups/page_fetch.h"
#include "loopback_fetch.h"
#include "support/environment.h"
#include "support/loopback_http_server.h"

namespace zerlith {
namespace {

using namespace std::string_literals;
using testing::always_answer;
using testing::http_response;
using testing::LoopbackHttpServer;

using PageFetchRoute = testing::ProxyFreeTest;

// The request target carries the URL's bytes as they are, GBK bytes included, whether the
// request goes to the server itself or to a proxy; only a blank goes as %20.
TEST_F(PageFetchRoute, RequestLineCarriesTheBytesOfTheUrlOnEveryPath) {
    struct Case {
        const char* what;
        std::string path;
        std::string target;
    };
    const Case cases[] = {
        {"GBK bytes in the path", "/baidu/\xd6\xd0\xce\xc4.com/", "/baidu/\xd6\xd0\xce\xc4.com/"},
        {"GBK bytes in the query", "/baidu?word=\xd6\xd0\xce\xc4.com",
         "/baidu?word=\xd6\xd0\xce\xc4.com"},
        {"blank in the path", "/baidu/ a.com/", "/baidu/%20a.com/"},
        {"percent sequences kept", "/s?wd=domain%3A\xb0\xd9", "/s?wd=domain%3A\xb0\xd9"},
        {"everything from # dropped", "/baidu/\xb0\xd9#\xb6\xc8", "/baidu/\xb0\xd9"},
    };
    for (const Case& c : cases) {
        testing::clear_proxy_environment();
        EXPECT_EQ(testing::sole_request(c.path, "direct").request_line,
                  "GET " + c.target + " HTTP/1.0")
            << c.what;

        LoopbackHttpServer proxy(always_answer(http_response(200, "proxied")));
        testing::use_http_proxy(proxy.base_url());
        EXPECT_EQ(fetch_page("http://rank.aizhan.com" + c.path), "proxied") << c.what;
        ASSERT_EQ(proxy.requests().size(), 1u) << c.what;
        EXPECT_EQ(proxy.requests()[0].request_line,
                  "GET http://rank.aizhan.com" + c.target + " HTTP/1.0")
            << c.what;
    }
}

TEST_F(PageFetchRoute, UsesTheProxyOfTheEnvironment) {
    LoopbackHttpServer proxy(always_answer(http_response(200, "proxied page")));
    testing::use_http_proxy(proxy.base_url());
    EXPECT_EQ(fetch_page("http://www.baidu.com/baidu?word=a.com#frag"), "proxied page");
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "GET http://www.baidu.com/baidu?word=a.com HTTP/1.0");
    EXPECT_EQ(requests[0].header("User-Agent"),
              "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
}

// A proxy written without a scheme is an HTTP proxy, whatever its host is called: it is sent
// the whole URL.
TEST_F(PageFetchRoute, ProxyWithoutSchemeIsAnHttpProxy) {
    LoopbackHttpServer proxy(always_answer(http_response(200, "proxied")));
    for (const std::string& host : {"127.0.0.1"s, "socks.localhost"s, "SOCKS5.localhost"s}) {
        testing::use_http_proxy(host + ":" + std::to_string(proxy.port()));
        const std::size_t before = proxy.requests().size();
        EXPECT_EQ(fetch_page("http://rank.aizhan.com/baidu?word=\xb0\xd9.com"), "proxied") << host;
        ASSERT_EQ(proxy.requests().size(), before + 1) << host;
        EXPECT_EQ(proxy.requests().back().request_line,
                  "GET http://rank.aizhan.com/baidu?word=\xb0\xd9.com HTTP/1.0")
            << host;
    }
}

// The route as libcurl reads the environment: an empty variable is unset, and an address is
// exempted by itself or a range it is in, never by the tail of its text.
TEST_F(PageFetchRoute, RouteFollowsTheEnvironment) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> environment;  // PROXY: the proxy's URL
        bool direct;
    };
    const Case cases[] = {
        {"exempted by name and address",
         {{"http_proxy", "PROXY"}, {"no_proxy", "localhost, 127.0.0.1"}},
         true},
        {"an empty http_proxy is unset", {{"http_proxy", ""}, {"all_proxy", "PROXY"}}, false},
        {"an empty no_proxy is unset",
         {{"http_proxy", "PROXY"}, {"no_proxy", ""}, {"NO_PROXY", "127.0.0.1"}},
         true},
        {"exempted by a range", {{"http_proxy", "PROXY"}, {"no_proxy", "127.0.0.0/8"}}, true},
        {"the tail of the address exempts nothing",
         {{"http_proxy", "PROXY"}, {"no_proxy", "0.0.1"}},
         false},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer proxy(always_answer(http_response(200, "via proxy")));
        LoopbackHttpServer server(always_answer(http_response(200, "direct")));
        testing::clear_proxy_environment();
        for (const auto& [name, value] : c.environment)
            setenv(name, (value == "PROXY" ? proxy.base_url() : value).c_str(), 1);
        EXPECT_EQ(fetch_page(server.base_url() + "/baidu/\xb0\xd9.com/"),
                  c.direct ? "direct" : "via proxy")
            << c.what;
        const auto requests = (c.direct ? server : proxy).requests();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].request_line,
                  "GET " + (c.direct ? ""s : server.base_url()) + "/baidu/\xb0\xd9.com/ HTTP/1.0")
            << c.what;
        EXPECT_EQ((c.direct ? proxy : server).connection_count(), 0u) << c.what;
    }
}

// The host may take 256 bytes. Through a loopback proxy, so that a host name is never looked
// up anywhere.
TEST_F(PageFetchRoute, SplitLimitOfTheHost) {
    LoopbackHttpServer proxy(always_answer(http_response(200, "via proxy")));
    testing::use_http_proxy(proxy.base_url());
    const std::string host256 = std::string(252, 'h') + ".tst";
    EXPECT_EQ(fetch_page("http://" + host256 + "/"), "via proxy");
    EXPECT_EQ(fetch_page("http://" + host256 + "x/"), "");
    EXPECT_EQ(proxy.requests().size(), 1u);
}

}  // namespace
}  // namespace zerlith
