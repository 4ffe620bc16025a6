#pragma once
// Which hosts a "no_proxy" list sends to the server itself, as libcurl reads the list.

#include <string_view>

namespace zerlith {

// Whether the list exempts the host (as a URL holds it: an IPv6 address in brackets): "*"
// exempts every host; otherwise the list's entries, separated by commas or blanks, are
// compared with the host. A host name is exempted by itself or by a domain it is in (any
// leading or trailing dot of either ignored, case ignored); an address by itself or by a
// range of its family it is in ("127.0.0.0/8", "fe80::/10", where a range of 0 bits is the
// address alone), never by the tail of its text.
bool exempted_from_proxy(std::string_view host, std::string_view no_proxy);

}  // namespace zerlith
