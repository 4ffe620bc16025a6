// The HTTP client on Windows: WinINet, in the steps the system has always taken, with the
// limits of FetchLimits kept by WinINet's own means.

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "lookups/head_values.h"
#include "lookups/http_client.h"
#include "lookups/request_deadline_wininet.h"
#include "lookups/request_url.h"

namespace zerlith {

namespace {

using Clock = std::chrono::steady_clock;

// Each read asks for the announced body and one byte more, at most this many bytes...
constexpr std::size_t kMostReadBytes = 102400;
// ... or for this many when no length is announced.
constexpr std::size_t kReadBytesWithoutLength = 10240;

// The accept-type list of every request, and the header text sent with it.
const char* const kAcceptTypes[] = {"Accept: */* \r\n", nullptr};
constexpr const char* kExtraHeaders = "Accept: */*\r\n\r\n";

// The one internet handle of the process: opened by the first fetch (a function-local
// static, so exactly once, also when two threads fetch first at the same moment), shared by
// every fetch on every thread and never closed, so that a worker still fetching while the
// process ends never finds it gone.
HINTERNET internet() {
    static const HINTERNET handle =
        InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    return handle;
}

class InternetHandle {
  public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr)
            InternetCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;

    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HINTERNET handle_;
};

struct SplitUrl {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    Text host;
    INTERNET_PORT port = 0;
    Text user;
    Text password;
    Text path_with_query;  // the fragment already dropped
};

// The URL with the dot segments of its path resolved and nothing encoded. Only the part up
// to the query or fragment goes through WinINet's canonicalizer, which (in Wine at least)
// would also resolve "/../" in a query and so let a domain change the path.
std::optional<Text> canonical(const Text& url) {
    const std::size_t path_end = std::min(url.find_first_of("?#"), url.size());
    const Text up_to_path = url.substr(0, path_end);
    Text result(up_to_path.size() + 1, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length = static_cast<DWORD>(result.size());
        if (InternetCanonicalizeUrlA(up_to_path.c_str(), result.data(), &length, ICU_NO_ENCODE)) {
            result.resize(length);
            return result + url.substr(path_end);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return std::nullopt;
        result.assign(length + 1, '\0');
    }
    return std::nullopt;
}

// A buffer of `limit` bytes and its terminating zero, for one part of a cracked URL.
struct PartBuffer {
    explicit PartBuffer(std::size_t limit) : bytes(limit + 1, '\0') {}
    Text bytes;
    char* data() { return bytes.data(); }
    DWORD size() const { return static_cast<DWORD>(bytes.size()); }
};

// Splits the URL with WinINet's cracker, within the limits of its fixed buffers: the host
// 256 bytes, user and password 128 each, the path with its query and fragment 2048; the
// fragment is then dropped.
std::optional<SplitUrl> split_url(const Text& url) {
    const std::optional<Text> text = canonical(url);
    if (!text)
        return std::nullopt;
    PartBuffer host(kMaxUrlHostBytes);
    PartBuffer user(kMaxUrlUserBytes);
    PartBuffer password(kMaxUrlPasswordBytes);
    PartBuffer path(kMaxUrlPathWithQueryBytes);
    PartBuffer extra(kMaxUrlPathWithQueryBytes);
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = host.size();
    parts.lpszUserName = user.data();
    parts.dwUserNameLength = user.size();
    parts.lpszPassword = password.data();
    parts.dwPasswordLength = password.size();
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = path.size();
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = extra.size();
    if (!InternetCrackUrlA(text->c_str(), static_cast<DWORD>(text->size()), 0, &parts))
        return std::nullopt;
    if (parts.dwUrlPathLength + parts.dwExtraInfoLength > kMaxUrlPathWithQueryBytes)
        return std::nullopt;
    SplitUrl split;
    split.scheme = parts.nScheme;
    split.host.assign(host.data(), parts.dwHostNameLength);
    split.port = parts.nPort;
    split.user.assign(user.data(), parts.dwUserNameLength);
    split.password.assign(password.data(), parts.dwPasswordLength);
    split.path_with_query =
        Text(path.data(), parts.dwUrlPathLength) + Text(extra.data(), parts.dwExtraInfoLength);
    split.path_with_query = Text(without_fragment(split.path_with_query));
    if (split.host.empty())
        return std::nullopt;
    return split;
}

void set_timeout(HINTERNET handle, DWORD option, std::chrono::milliseconds timeout) {
    DWORD milliseconds = static_cast<DWORD>(std::max<long long>(timeout.count(), 1));
    InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
}

// The system's preconfigured internet settings for the one internet handle, empty proxy
// credentials for the connection: before every request, as the system has always done.
void use_preconfigured_proxy(HINTERNET connection) {
    INTERNET_PROXY_INFO proxy{};
    proxy.dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG;
    InternetSetOptionA(internet(), INTERNET_OPTION_PROXY, &proxy, sizeof proxy);
    char empty[] = "";
    InternetSetOptionA(connection, INTERNET_OPTION_PROXY_USERNAME, empty, 0);
    InternetSetOptionA(connection, INTERNET_OPTION_PROXY_PASSWORD, empty, 0);
}

bool is_chunked(HINTERNET request) {
    char coding[256] = {};
    DWORD size = sizeof coding - 1;
    return HttpQueryInfoA(request, HTTP_QUERY_TRANSFER_ENCODING, coding, &size, nullptr) &&
           names_chunked(std::string_view(coding, std::min<std::size_t>(size, sizeof coding - 1)));
}

// The body's length as the head announces it: a Content-Length that is a decimal number,
// unless chunks tell where the body ends. Nothing for any other value (none, -1, "12x", which
// WinINet's own reading as a number would take for 12).
std::optional<std::size_t> announced_length(HINTERNET request) {
    char value[64] = {};
    DWORD size = sizeof value - 1;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, value, &size, nullptr) ||
        is_chunked(request)) {
        return std::nullopt;
    }
    return announced_content_length(
        std::string_view(value, std::min<std::size_t>(size, sizeof value - 1)));
}

// Reads the body until a read gives 0 bytes (its end) or fails, keeping what arrived. Each
// read asks for the announced length and one byte more, at most 102400 bytes, or for 10240
// bytes without one; and for no more than have arrived, so that the limits are looked at
// between reads. A wait for bytes ends at the receive time-out, or when the deadline closes
// the request. An announced length ends the body, as Windows' client does (Wine's reads on);
// an announced 0 ends it with the head, also when the server keeps the connection open.
ByteSet read_body(HINTERNET request, const FetchLimits& limits, RequestDeadline& deadline) {
    const std::optional<std::size_t> announced = announced_length(request);
    const std::size_t most =
        announced ? std::min(*announced + 1, kMostReadBytes) : kReadBytesWithoutLength;
    const std::size_t end = std::min(limits.max_body_bytes, announced.value_or(SIZE_MAX));
    ByteSet body;
    while (body.size() < end) {
        DWORD available = 0;
        if (!deadline.call([&] { return InternetQueryDataAvailable(request, &available, 0, 0); }) ||
            available == 0) {
            break;
        }
        const std::size_t ask =
            std::min({most, static_cast<std::size_t>(available), end - body.size()});
        const std::size_t at = body.size();
        body.resize(at + ask);
        DWORD got = 0;
        const bool read = deadline.call([&] {
            return InternetReadFile(request, body.data() + at, static_cast<DWORD>(ask), &got);
        });
        body.resize(at + (read ? std::min<std::size_t>(got, ask) : 0));
        if (!read || got == 0)
            break;
    }
    return body;
}

}  // namespace

ByteSet http_get(const Text& url, const FetchLimits& limits) {
    const Clock::time_point until = Clock::now() + limits.total_timeout;
    const std::optional<SplitUrl> split = split_url(url);
    if (!split ||
        (split->scheme != INTERNET_SCHEME_HTTP && split->scheme != INTERNET_SCHEME_HTTPS)) {
        return {};
    }
    if (internet() == nullptr)
        return {};
    const InternetHandle connection(InternetConnectA(
        internet(), split->host.c_str(), split->port,
        split->user.empty() ? nullptr : split->user.c_str(),
        split->password.empty() ? nullptr : split->password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return {};
    use_preconfigured_proxy(connection.get());

    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (split->scheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;
    // WinINet sends the object's bytes as they are; a blank would end the request target.
    const Text object = with_blanks_encoded(split->path_with_query);
    const HINTERNET request =
        HttpOpenRequestA(connection.get(), "GET", object.c_str(), "HTTP/1.0", nullptr,
                         const_cast<LPCSTR*>(kAcceptTypes), flags, 0);
    if (request == nullptr)
        return {};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    set_timeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, std::min(limits.connect_timeout, left));
    set_timeout(request, INTERNET_OPTION_SEND_TIMEOUT, limits.idle_timeout);
    set_timeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, limits.idle_timeout);

    // The deadline's watch closes the request if it is still under way then; otherwise it is
    // closed here, after the last read.
    std::optional<RequestDeadline> deadline;
    try {
        deadline.emplace(request, until);
    } catch (const std::system_error&) {
        InternetCloseHandle(request);  // no thread for the watch could be had yet
        return {};
    }
    if (!deadline->call([&] {
            return HttpSendRequestA(request, kExtraHeaders, static_cast<DWORD>(-1), nullptr, 0);
        })) {
        return {};
    }
    return read_body(request, limits, *deadline);
}

}  // namespace zerlith
