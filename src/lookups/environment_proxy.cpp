#include "lookups/environment_proxy.h"

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "lookups/proxy_exemptions.h"
#include "lookups/request_url.h"

namespace zerlith {

namespace {

// The value of a variable that is set to something: libcurl takes an empty one for unset.
std::optional<std::string_view> variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string_view(value);
}

std::optional<std::string_view> first_variable(std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
        if (const std::optional<std::string_view> value = variable(name))
            return value;
    }
    return std::nullopt;
}

std::string in_case(std::string_view text, int (*to_case)(int)) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(to_case(static_cast<unsigned char>(c)));
    return result;
}

// The scheme a proxy's URL begins with, as libcurl tells one: a scheme followed by ":/".
// Nothing when the proxy is written without one.
std::optional<std::string_view> scheme_of(std::string_view proxy) {
    const std::size_t length = scheme_length(proxy);
    // "proxy:3128" is followed by ":3", not ":/", so it counts as having no scheme.
    if (length == 0 || proxy.substr(length, 2) != ":/")
        return std::nullopt;
    return proxy.substr(0, length);
}

}  // namespace

Text proxy_for(std::string_view scheme, std::string_view host) {
    // The exemption comes first, so an exempted host gets no proxy even when all_proxy is set.
    const std::optional<std::string_view> no_proxy = first_variable({"no_proxy", "NO_PROXY"});
    if (no_proxy && exempted_from_proxy(host, *no_proxy))
        return {};
    // Scheme "HTTPS" gives "https_proxy", then "HTTPS_PROXY". For "http" the upper-case form is
    // skipped, so HTTP_PROXY is never read.
    const std::string lower = in_case(scheme, ::tolower) + "_proxy";
    std::optional<std::string_view> proxy = variable(lower);
    if (!proxy && lower != "http_proxy")
        proxy = variable(in_case(lower, ::toupper));
    if (!proxy)
        proxy = first_variable({"all_proxy", "ALL_PROXY"});
    if (!proxy)
        return {};
    return scheme_of(*proxy) ? Text(*proxy) : "http://" + Text(*proxy);
}

bool is_tunnelling_proxy(std::string_view proxy) {
    const std::optional<std::string_view> scheme = scheme_of(proxy);
    if (!scheme)
        return false;
    const std::string kind = in_case(*scheme, ::tolower);
    return kind == "socks" || kind == "socks4" || kind == "socks4a" || kind == "socks5" ||
           kind == "socks5h";
}

}  // namespace zerlith
