#pragma once
// The system's preconfigured proxy setting in its Linux form: the environment's proxy
// variables, read as libcurl reads them. The HTTP client on Linux asks it for every request
// it makes, writes the request line for the route it names and hands libcurl that route
// explicitly, so that libcurl never reads the environment on its own.

#include <string_view>

#include "lookups/text.h"

namespace zerlith {

// The proxy for a request of that scheme ("http", "https") to that host (as a URL holds it:
// an IPv6 address in brackets), with its scheme written out; empty for none.
//
// As libcurl reads the environment, where a variable set to the empty text counts as unset:
// "<scheme>_proxy" ("HTTPS_PROXY" too, but never "HTTP_PROXY", which a CGI server's client
// can set), else "all_proxy", else "ALL_PROXY". A proxy written without a scheme is an HTTP
// proxy, whatever its host is called. "no_proxy" (else "NO_PROXY") exempts every host when
// it is "*"; otherwise it is a list separated by commas or blanks, in which a host name is
// exempted by itself or by a domain it is in (any leading or trailing dot of either
// ignored, case ignored), and an address by itself or by a range it is in ("127.0.0.0/8",
// "fe80::/10"; a range of 0 bits is the address alone), never by the tail of its text.
Text proxy_for(std::string_view scheme, std::string_view host);

// Whether a proxy of that URL (its scheme written out) tunnels the connection (SOCKS) rather
// than forwarding HTTP requests, which then carry only the path, as if sent to the server
// itself.
bool is_tunnelling_proxy(std::string_view proxy);

}  // namespace zerlith
