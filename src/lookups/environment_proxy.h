#pragma once
// The system's preconfigured proxy setting in its Linux form: the environment's proxy
// variables. The HTTP client on Linux asks it for every request it makes, so that it knows
// whether a request goes to a proxy and then writes the whole URL into the request line.

#include <string_view>

#include "lookups/text.h"

namespace zerlith {

// The proxy for a request of that scheme ("http", "https") to that host; empty for none. As
// libcurl reads the environment: "<scheme>_proxy" ("HTTPS_PROXY" too, but never
// "HTTP_PROXY", which a CGI server's client can set), else "all_proxy" or "ALL_PROXY"; the
// first of them that is set counts, even when empty. "no_proxy" (or "NO_PROXY") exempts the
// host when it is "*", or lists the host or a domain the host is in, separated by commas or
// blanks, with any leading or trailing dot ignored; an address is listed as written (no
// ranges).
Text proxy_for(std::string_view scheme, std::string_view host);

// Whether a proxy of that URL tunnels the connection (SOCKS) rather than forwarding HTTP
// requests, which then carry only the path, as if sent to the server itself.
bool is_tunnelling_proxy(std::string_view proxy);

}  // namespace zerlith
