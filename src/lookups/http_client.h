#pragma once
// The platform's HTTP client, behind one seam: libcurl on Linux (http_client_curl.cpp),
// WinINet on Windows (http_client_wininet.cpp).

#include "lookups/page_fetch.h"
#include "lookups/text.h"

namespace zerlith {

// One GET of a URL whose part before its first "#" fits a request line (fetch_page checks).
// Splits it (within the kMaxUrl* limits, the fragment counted and then dropped, dot segments
// resolved), sends an HTTP/1.0 request with kUserAgent and "Accept: */*" through the
// system's proxy setting, with the URL's bytes as they are in the request line (a blank as
// %20), follows redirects, keeps cookies for the process, and returns the body whatever the
// status: a reply without a status line is all body, and a Content-Length that is no
// positive number announces nothing.
ByteSet http_get(const Text& url, const FetchLimits& limits);

}  // namespace zerlith
