#pragma once
// One plain GET with the platform's HTTP library and nothing around it, a benchmark's
// baseline: libcurl on Linux (bare_get_curl.cpp), WinINet on Windows (bare_get_wininet.cpp).
// Each is the cheapest GET its library makes with the program's connection policy (a new
// connection for each GET), without the program's limits, deadlines, patterns or conversions.

#include <string>

namespace zerlith::bench {

// The body of an HTTP/1.0 GET of the URL; empty when it fails.
std::string bare_get(const std::string& url);

}  // namespace zerlith::bench
