#include "lookups/environment_proxy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace zerlith {

namespace {

std::optional<std::string_view> variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string_view(value);
}

std::string in_lower_case(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string in_upper_case(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool is_list_separator(char c) {
    return c == ',' || c == ' ' || c == '\t';
}

std::string_view without_dot_at(std::string_view text, bool front) {
    if (!text.empty() && (front ? text.front() : text.back()) == '.')
        text = front ? text.substr(1) : text.substr(0, text.size() - 1);
    return text;
}

// Whether the host is the listed name, or in the listed domain.
bool host_in(std::string_view host, std::string_view listed) {
    listed = without_dot_at(without_dot_at(listed, true), false);
    if (listed.empty() || listed.size() > host.size())
        return false;
    const std::size_t cut = host.size() - listed.size();
    return same_ignoring_case(host.substr(cut), listed) && (cut == 0 || host[cut - 1] == '.');
}

bool exempt(std::string_view host, std::string_view no_proxy) {
    if (no_proxy == "*")
        return true;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    host = without_dot_at(host, false);
    std::size_t at = 0;
    while (at < no_proxy.size()) {
        while (at < no_proxy.size() && is_list_separator(no_proxy[at]))
            ++at;
        const std::size_t end = std::min(no_proxy.find_first_of(", \t", at), no_proxy.size());
        if (host_in(host, no_proxy.substr(at, end - at)))
            return true;
        at = end;
    }
    return false;
}

}  // namespace

Text proxy_for(std::string_view scheme, std::string_view host) {
    const std::optional<std::string_view> no_proxy =
        variable("no_proxy").has_value() ? variable("no_proxy") : variable("NO_PROXY");
    if (no_proxy && exempt(host, *no_proxy))
        return {};
    const std::string lower = in_lower_case(scheme) + "_proxy";
    std::optional<std::string_view> proxy = variable(lower);
    if (!proxy && lower != "http_proxy")
        proxy = variable(in_upper_case(lower));
    if (!proxy)
        proxy = variable("all_proxy");
    if (!proxy)
        proxy = variable("ALL_PROXY");
    return proxy ? Text(*proxy) : Text();
}

bool is_tunnelling_proxy(std::string_view proxy) {
    return proxy.size() >= 5 && same_ignoring_case(proxy.substr(0, 5), "socks");
}

}  // namespace zerlith
