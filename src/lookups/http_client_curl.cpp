// The HTTP client on Linux: libcurl, set up to behave as the system's Windows client does.

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "lookups/curl_transfer.h"
#include "lookups/environment_proxy.h"
#include "lookups/http_client.h"
#include "lookups/request_url.h"

namespace zerlith {

namespace {

using Clock = std::chrono::steady_clock;

// Each read asks for up to this many bytes, the most the Windows client asked for.
constexpr long kReadBufferBytes = 102400;
// The Windows client follows redirects without a limit of its own; a loop must still end.
constexpr int kMaxRedirects = 30;

// The one client state of the process, opened by the first fetch and shared by all threads:
// the cookie jar and DNS cache live in a share handle. It is never closed, so that a worker
// still fetching while the process ends never finds it gone.
class CurlClient {
  public:
    static CurlClient& instance() {
        static CurlClient* const client = new CurlClient;  // opened exactly once
        return *client;
    }
    CURLSH* share() const { return share_; }

  private:
    CurlClient() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        if (share_ == nullptr)
            return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlClient::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlClient::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CurlClient*>(self)->mutexes_.at(static_cast<std::size_t>(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CurlClient*>(self)->mutexes_.at(static_cast<std::size_t>(data)).unlock();
    }

    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

struct CurlEasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct CurlStringDeleter {
    void operator()(char* s) const { curl_free(s); }
};
using UrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

std::optional<Text> url_part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, flags) != CURLUE_OK)
        return std::nullopt;
    const std::unique_ptr<char, CurlStringDeleter> value(raw);
    return Text(value.get());
}

std::size_t url_part_length(CURLU* url, CURLUPart part) {
    return url_part(url, part).value_or(Text()).size();
}

// Splits the URL the way the Windows client cracks it, within its buffer limits: the
// fragment counts towards the path with its query and is then dropped, and a blank counts
// as the one byte it is. Dot segments are resolved by curl's parser.
UrlHandle split_url(std::string_view text) {
    const std::string_view requested = without_fragment(text);
    const std::size_t fragment = text.size() - requested.size();
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, Text(requested).c_str(),
                             CURLU_ALLOW_SPACE) != CURLUE_OK) {
        return {};
    }
    const std::size_t query = url_part_length(url.get(), CURLUPART_QUERY);
    const std::size_t path_with_query =
        url_part_length(url.get(), CURLUPART_PATH) + (query > 0 ? query + 1 : 0) + fragment;
    if (url_part_length(url.get(), CURLUPART_HOST) > kMaxUrlHostBytes ||
        url_part_length(url.get(), CURLUPART_USER) > kMaxUrlUserBytes ||
        url_part_length(url.get(), CURLUPART_PASSWORD) > kMaxUrlPasswordBytes ||
        path_with_query > kMaxUrlPathWithQueryBytes) {
        return {};
    }
    return url;
}

// The request target as it goes on the wire: the path with its query for the server itself
// (and through a tunnel), the whole URL for a proxy that forwards the request, without
// user, password and default port, as libcurl writes it. libcurl itself percent-encodes the
// bytes of 0x80 and above in the path when it writes the target for the server, so the
// target is always given to it whole.
std::optional<Text> request_target(CURLU* url, bool whole_url) {
    std::optional<Text> target;
    if (whole_url) {
        const UrlHandle forwarded(curl_url_dup(url));
        if (!forwarded || curl_url_set(forwarded.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
            curl_url_set(forwarded.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK) {
            return std::nullopt;
        }
        target = url_part(forwarded.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
    } else {
        target = url_part(url, CURLUPART_PATH);
        if (const std::optional<Text> query = url_part(url, CURLUPART_QUERY); target && query)
            *target += "?" + *query;
    }
    if (!target)
        return std::nullopt;
    return with_blanks_encoded(*target);
}

// The URL a redirect leads to, resolved against the one that was asked for as RFC 3986 has
// it, with the bytes of the Location as they came: curl's parser would percent-encode those
// of a relative reference, where a URL of its own keeps them. Dot segments are left to
// split_url. Nothing when it cannot be one request line.
std::optional<Text> redirect_url(CURLU* from, const Text& location) {
    const std::string_view reference = without_fragment(location);
    if (!fits_a_request_line(reference))
        return std::nullopt;
    if (scheme_length(reference) > 0)
        return Text(reference);
    const std::optional<Text> scheme = url_part(from, CURLUPART_SCHEME);
    const std::optional<Text> whole = url_part(from, CURLUPART_URL);
    const std::optional<Text> path = url_part(from, CURLUPART_PATH);
    if (!scheme || !whole || !path)
        return std::nullopt;
    if (reference.starts_with("//"))
        return *scheme + ":" + Text(reference);
    // The scheme and authority: the URL up to the "/" its path begins with.
    const Text origin = whole->substr(0, whole->find('/', scheme->size() + 3));
    if (reference.starts_with("/"))
        return origin + Text(reference);
    if (reference.empty() || reference.starts_with("?")) {
        const std::optional<Text> query = url_part(from, CURLUPART_QUERY);
        return origin + *path + (reference.empty() && query ? "?" + *query : Text(reference));
    }
    return origin + path->substr(0, path->rfind('/') + 1) + Text(reference);
}

// Sets the handle up for one request of the URL: the proxy the system names for it, and
// the request target written out. False when the URL cannot be asked for.
bool aim(CURL* h, CURLU* url) {
    const std::optional<Text> scheme = url_part(url, CURLUPART_SCHEME);
    const std::optional<Text> host = url_part(url, CURLUPART_HOST);
    if (!scheme || !host)
        return false;
    // One decision of the route, which libcurl is handed whole: the proxy with its scheme
    // written out (so that libcurl takes it for the kind the target is written for), or ""
    // for none, and no exemptions of libcurl's own, since proxy_for has applied them.
    const Text proxy = proxy_for(*scheme, *host);
    const bool forwarded = !proxy.empty() && !is_tunnelling_proxy(proxy) && *scheme == "http";
    const std::optional<Text> target = request_target(url, forwarded);
    if (!target)
        return false;
    curl_easy_setopt(h, CURLOPT_CURLU, url);
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, target->c_str());
    return true;
}

}  // namespace

ByteSet http_get(const Text& text, const FetchLimits& limits) {
    CurlClient& client = CurlClient::instance();
    UrlHandle url;  // the URL of the request under way, outliving the handle that reads it
    const std::unique_ptr<CURL, CurlEasyDeleter> handle(curl_easy_init());
    if (!handle)
        return {};
    const std::unique_ptr<curl_slist, CurlSlistDeleter> headers(
        curl_slist_append(nullptr, "Accept: */*"));

    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SHARE, client.share());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // cookies in memory, for the process
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReadBufferBytes);
    // A reply without a status line is a body like any other, and the Content-Length is
    // read by the transfer itself: one that is no decimal number announces nothing. The
    // transfer reads the heads of the server's responses only, not a proxy's tunnel reply.
    curl_easy_setopt(h, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    CurlTransfer transfer(h, limits.max_body_bytes, limits.idle_timeout);

    // Redirects are followed here, one request at a time, so that each request has its
    // target written out; the time-outs count for all of them together.
    const Clock::time_point deadline = Clock::now() + limits.total_timeout;
    url = split_url(text);
    for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!url || left.count() <= 0 || !aim(h, url.get()))
            return transfer.take_body();
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::min(limits.connect_timeout, left).count()));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        transfer.start_request();
        // The outcome is not examined: a break-off, a limit or an error status all leave
        // the bytes that arrived, and a failure before the first byte leaves none.
        curl_easy_perform(h);
        if (!transfer.redirect())
            return transfer.take_body();
        const std::optional<Text> next = redirect_url(url.get(), *transfer.redirect());
        if (!next)
            return {};
        url = split_url(*next);
    }
    return {};  // a redirect loop
}

}  // namespace zerlith
