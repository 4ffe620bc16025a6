#pragma once
// One request of the HTTP client on libcurl: what libcurl's callbacks collect of the response
// and the limits they keep while it arrives.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <optional>

#include "lookups/text.h"

namespace zerlith {

class CurlTransfer {
  public:
    using Clock = std::chrono::steady_clock;

    // The body is cut at max_body bytes; the transfer ends once nothing (header or body) has
    // arrived for idle_timeout after the connection is up.
    CurlTransfer(CURL* handle, std::size_t max_body, std::chrono::milliseconds idle_timeout);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Before each request of the handle: a new response is awaited.
    void start_request();

    // The Location of a redirect (a 3xx status with a Location header), once its head has
    // arrived; the transfer then ends there, its body unread.
    const std::optional<Text>& redirect() const { return redirect_; }
    ByteSet take_body() { return std::move(body_); }

  private:
    // What the head of the response under way announced. A reply without a status line
    // (HTTP/0.9) has no head: its body runs until the server ends it.
    struct Head {
        std::optional<std::size_t> content_length;  // a decimal number, the first one
        bool seen_content_length = false;
        bool chunked = false;
        std::optional<Text> location;
    };

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static int on_request_ready(void* self, char*, char*, int, int);
    static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::size_t take(std::string_view data);
    bool read_header_line(std::string_view line);
    bool head_complete();

    CURL* handle_;
    std::size_t max_body_;
    std::chrono::milliseconds idle_timeout_;
    ByteSet body_;
    Head head_;
    std::optional<Text> redirect_;
    bool connected_ = false;
    Clock::time_point last_activity_ = Clock::now();
};

}  // namespace zerlith
