/*
 * Checks how proxy_for picks a proxy from environment variables for a given scheme and host, and
 * how is_tunnelling_proxy recognises SOCKS proxies. Each parameterised case sets its variables on
 * top of the ProxyFreeTest fixture, calls proxy_for once, and compares the result with the
 * expected text, where "" means no proxy. The cases fix which variable names are read and in what
 * order, that empty values count as unset, the scheme given to a proxy written without one, and
 * how no_proxy entries match names, addresses and ranges.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "lookups/environment_proxy.h"
#include "support/environment.h"

namespace zerlith {
namespace {

struct ProxyCase {
    const char* what;
    // Set in the order listed, each overwriting any earlier value. A "" value sets the variable to
    // empty rather than removing it, and the "empty … is unset" cases depend on that.
    std::vector<std::pair<const char*, const char*>> environment;
    std::string scheme;
    std::string host;
    std::string proxy;  // "" for none
};

// Names the case in test output and in ctest.
void PrintTo(const ProxyCase& c, std::ostream* out) {
    *out << c.what;
}

// Mixes the fixture ProxyFreeTest with gtest's parameter interface, so each case runs inside that
// fixture.
class EnvironmentProxy : public testing::ProxyFreeTest,
                         public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(EnvironmentProxy, NamesTheProxyForTheSchemeAndHost) {
    const ProxyCase& c = GetParam();
    // The third argument 1 makes setenv overwrite any value already set.
    for (const auto& [name, value] : c.environment)
        setenv(name, value, 1);
    EXPECT_EQ(proxy_for(c.scheme, c.host), c.proxy) << c.what;
}

constexpr const char* kProxy = "http://127.0.0.1:3128";

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentProxy,
    ::testing::Values(
        ProxyCase{"none set", {}, "http", "a.com", ""},
        ProxyCase{"http_proxy", {{"http_proxy", kProxy}}, "http", "a.com", kProxy},
        ProxyCase{"HTTP_PROXY is never read", {{"HTTP_PROXY", kProxy}}, "http", "a.com", ""},
        ProxyCase{"https_proxy for https only", {{"https_proxy", kProxy}}, "http", "a.com", ""},
        ProxyCase{"HTTPS_PROXY", {{"HTTPS_PROXY", kProxy}}, "https", "a.com", kProxy},
        ProxyCase{"all_proxy", {{"all_proxy", kProxy}}, "http", "a.com", kProxy},
        ProxyCase{"ALL_PROXY", {{"ALL_PROXY", kProxy}}, "https", "a.com", kProxy},
        ProxyCase{"http_proxy before all_proxy",
                  {{"http_proxy", kProxy}, {"all_proxy", "socks5://127.0.0.1:1080"}},
                  "http",
                  "a.com",
                  kProxy},
        ProxyCase{"an empty http_proxy is unset",
                  {{"http_proxy", ""}, {"all_proxy", kProxy}},
                  "http",
                  "a.com",
                  kProxy},
        ProxyCase{"an empty https_proxy is unset",
                  {{"https_proxy", ""}, {"HTTPS_PROXY", kProxy}},
                  "https",
                  "a.com",
                  kProxy},
        ProxyCase{"an empty all_proxy is unset",
                  {{"all_proxy", ""}, {"ALL_PROXY", kProxy}},
                  "http",
                  "a.com",
                  kProxy},
        ProxyCase{"a proxy without a scheme is an HTTP proxy",
                  {{"http_proxy", "127.0.0.1:3128"}},
                  "http",
                  "a.com",
                  kProxy},
        ProxyCase{"a proxy named socks without a scheme is an HTTP proxy",
                  {{"http_proxy", "socks.example:3128"}},
                  "http",
                  "a.com",
                  "http://socks.example:3128"},
        ProxyCase{"a SOCKS proxy keeps its scheme",
                  {{"all_proxy", "SOCKS5h://127.0.0.1:1080"}},
                  "http",
                  "a.com",
                  "SOCKS5h://127.0.0.1:1080"},
        ProxyCase{"no_proxy *", {{"http_proxy", kProxy}, {"no_proxy", "*"}}, "http", "a.com", ""},
        ProxyCase{"no_proxy the host",
                  {{"http_proxy", kProxy}, {"no_proxy", "a.com"}},
                  "http",
                  "A.COM",
                  ""},
        ProxyCase{"no_proxy a domain of the host",
                  {{"http_proxy", kProxy}, {"no_proxy", "x.org, .a.com"}},
                  "http",
                  "www.a.com.",
                  ""},
        ProxyCase{"no_proxy a name the host only ends with",
                  {{"http_proxy", kProxy}, {"no_proxy", "a.com"}},
                  "http",
                  "bba.com",
                  kProxy},
        ProxyCase{
            "NO_PROXY", {{"http_proxy", kProxy}, {"NO_PROXY", "x.org a.com"}}, "http", "a.com", ""},
        ProxyCase{"an empty no_proxy is unset",
                  {{"http_proxy", kProxy}, {"no_proxy", ""}, {"NO_PROXY", "a.com"}},
                  "http",
                  "a.com",
                  ""},
        ProxyCase{"no_proxy the tail of an address's text",
                  {{"http_proxy", kProxy}, {"no_proxy", "0.0.1, .0.0.1"}},
                  "http",
                  "127.0.0.1",
                  kProxy},
        ProxyCase{"no_proxy a range of addresses",
                  {{"http_proxy", kProxy}, {"no_proxy", "10.0.0.0/8,127.0.0.0/8"}},
                  "http",
                  "127.0.0.1",
                  ""},
        ProxyCase{"no_proxy a range the address is outside",
                  {{"http_proxy", kProxy}, {"no_proxy", "127.0.0.0/31"}},
                  "http",
                  "127.0.0.2",
                  kProxy},
        ProxyCase{"no_proxy a range of 0 bits is the address alone",
                  {{"http_proxy", kProxy}, {"no_proxy", "127.0.0.0/0"}},
                  "http",
                  "127.0.0.1",
                  kProxy},
        ProxyCase{"no_proxy a range of more bits than an address has",
                  {{"http_proxy", kProxy}, {"no_proxy", "127.0.0.1/33"}},
                  "http",
                  "127.0.0.1",
                  kProxy},
        ProxyCase{"no_proxy an address with a port",
                  {{"http_proxy", kProxy}, {"no_proxy", "127.0.0.1:80"}},
                  "http",
                  "127.0.0.1",
                  kProxy},
        ProxyCase{"no_proxy an IPv6 range",
                  {{"http_proxy", kProxy}, {"no_proxy", "fe80::/10 ::/127"}},
                  "http",
                  "[::1]",
                  ""},
        ProxyCase{"no_proxy an IPv6 range the address is outside",
                  {{"http_proxy", kProxy}, {"no_proxy", "fe80::/10"}},
                  "http",
                  "[::1]",
                  kProxy},
        ProxyCase{"no_proxy an IPv4 address for an IPv6 host",
                  {{"http_proxy", kProxy}, {"no_proxy", "0.0.0.1"}},
                  "http",
                  "[::1]",
                  kProxy},
        ProxyCase{"no_proxy an address",
                  {{"http_proxy", kProxy}, {"no_proxy", "127.0.0.1"}},
                  "http",
                  "127.0.0.1",
                  ""},
        ProxyCase{"no_proxy an IPv6 address",
                  {{"http_proxy", kProxy}, {"no_proxy", "::1"}},
                  "http",
                  "[::1]",
                  ""},
        ProxyCase{"no_proxy other hosts",
                  {{"http_proxy", kProxy}, {"no_proxy", "localhost,,127.0.0.1"}},
                  "http",
                  "www.baidu.com",
                  kProxy}));

// Only the scheme decides: socks, socks4a, socks5 and socks5h before "://", in any case. A host
// name that starts with "socks" but has no scheme is not a SOCKS proxy.
TEST(TunnellingProxy, IsASocksProxy) {
    EXPECT_TRUE(is_tunnelling_proxy("socks5://127.0.0.1:1080"));
    EXPECT_TRUE(is_tunnelling_proxy("SOCKS4a://h:1"));
    EXPECT_FALSE(is_tunnelling_proxy("http://127.0.0.1:3128"));
    EXPECT_TRUE(is_tunnelling_proxy("socks://h:1"));
    EXPECT_TRUE(is_tunnelling_proxy("socks5h://h:1"));
    EXPECT_FALSE(is_tunnelling_proxy("127.0.0.1:3128"));
    EXPECT_FALSE(is_tunnelling_proxy("socks.example:3128"));
    // "://" must end a scheme at the start of the text; one appearing later, after a path, does
    // not count.
    EXPECT_FALSE(is_tunnelling_proxy("socks5.example:1080/x://y"));
    // Empty input is not a tunnelling proxy.
    EXPECT_FALSE(is_tunnelling_proxy(""));
}

}  // namespace
}  // namespace zerlith
