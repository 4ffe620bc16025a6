/*
 * Decides whether a no_proxy list exempts a host: the host is read as an IPv4 address, or as IPv6
 * when bracketed, and each comma- or blank-separated entry goes to address_in for an address
 * (range bits compared) or to name_in for a name (case-blind tail on a dot boundary); the first
 * match wins.
 */
#include "lookups/proxy_exemptions.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace zerlith {

namespace {

// An address in network byte order: 4 bytes of IPv4, or 16 of IPv6.
struct Address {
    int family = AF_INET;
    std::array<unsigned char, 16> bytes{};
    int bits() const { return family == AF_INET ? 32 : 128; }
};

std::optional<Address> address_of(int family, std::string_view text) {
    Address address;
    address.family = family;
    // inet_pton needs a zero-terminated string, hence the copy; any result but 1 means no address.
    if (inet_pton(family, std::string(text).c_str(), address.bytes.data()) != 1)
        return std::nullopt;
    return address;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // Sizes are compared first so std::equal never reads past b; the unsigned char cast keeps
    // tolower defined for high bytes.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view without_dot_at(std::string_view text, bool front) {
    if (!text.empty() && (front ? text.front() : text.back()) == '.')
        text = front ? text.substr(1) : text.substr(0, text.size() - 1);
    return text;
}

// Whether the host name is the listed name, or in the listed domain.
bool name_in(std::string_view name, std::string_view listed) {
    listed = without_dot_at(without_dot_at(listed, false), true);
    if (listed.empty() || listed.size() > name.size())
        return false;
    const std::size_t cut = name.size() - listed.size();
    return same_ignoring_case(name.substr(cut), listed) && (cut == 0 || name[cut - 1] == '.');
}

// Whether the address is the listed one, or in the listed range: the address of the range,
// "/" and the number of leading bits that must agree, read as a number is by atoi (so "/x"
// and "/0" ask for every bit).
bool address_in(const Address& address, std::string_view listed) {
    const std::size_t slash = listed.find('/');
    long bits = 0;
    if (slash != std::string_view::npos)
        bits = std::strtol(std::string(listed.substr(slash + 1)).c_str(), nullptr, 10);
    // Parsed in the host's family, so an IPv4 entry never matches an IPv6 host.
    const std::optional<Address> range = address_of(address.family, listed.substr(0, slash));
    if (!range || bits < 0 || bits > address.bits())
        return false;
    if (bits == 0)
        bits = address.bits();
    const auto whole_bytes = static_cast<std::size_t>(bits / 8);
    const auto rest = static_cast<int>(bits % 8);
    if (!std::equal(address.bytes.begin(), address.bytes.begin() + whole_bytes,
                    range->bytes.begin())) {
        return false;
    }
    // For "fe80::/10", whole_bytes is 1 and rest 2, so the mask is 0xC0: the top two bits of byte
    // 1 must agree.
    const auto mask = static_cast<unsigned char>(0xFF << (8 - rest));
    // Testing rest == 0 first keeps a /128 from reading bytes[16].
    return rest == 0 || ((address.bytes[whole_bytes] ^ range->bytes[whole_bytes]) & mask) == 0;
}

bool is_list_separator(char c) {
    return c == ',' || c == ' ' || c == '\t';
}

}  // namespace

bool exempted_from_proxy(std::string_view host, std::string_view no_proxy) {
    if (no_proxy == "*")
        return true;
    std::optional<Address> address;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        address = address_of(AF_INET6, host);
    } else {
        address = address_of(AF_INET, host);
    }
    if (!address)
        host = without_dot_at(host, false);
    std::size_t at = 0;
    while (at < no_proxy.size()) {
        while (at < no_proxy.size() && is_list_separator(no_proxy[at]))
            ++at;
        // These separators must match is_list_separator, so end is past at and the loop always
        // advances; npos is clamped to the size.
        const std::size_t end = std::min(no_proxy.find_first_of(", \t", at), no_proxy.size());
        const std::string_view listed = no_proxy.substr(at, end - at);
        // Trailing separators leave an empty entry, skipped here.
        if (!listed.empty() && (address ? address_in(*address, listed) : name_in(host, listed)))
            return true;
        at = end;
    }
    return false;
}

}  // namespace zerlith
