/*
 * Gets the page with http_get. When the URL is empty, or does not fit a request line once its
 * fragment is removed, it returns an empty byte set without sending a request.
 */
#include "lookups/page_fetch.h"

#include "lookups/http_client.h"
#include "lookups/request_url.h"

namespace zerlith {

ByteSet fetch_page(const Text& url) {
    return fetch_page(url, FetchLimits{});
}

ByteSet fetch_page(const Text& url, const FetchLimits& limits) {
    if (url.empty() || !fits_a_request_line(without_fragment(url)))
        return {};
    return http_get(url, limits);
}

}  // namespace zerlith
