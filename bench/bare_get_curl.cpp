// The cheapest GET libcurl makes of a page with the program's connection policy: a new
// handle and a new connection for each GET, closed after it, as the program's fetch has.
// Each setting below is one the program's fetch makes too, and each saves work that was measured
// (docs/architecture.md, "The bare GET on libcurl"); no limit, deadline or check is added.

#include <curl/curl.h>

#include <string>
#include <utility>

#include "bare_get.h"

namespace zerlith::bench {

namespace {

// Reads of up to 100 KiB, as the program's: the default 16 KiB takes four times the reads
// and nearly three times the waits for a 200 KB page, and 200 or 512 KiB, which read once
// less, measured dearer.
constexpr long kReadBufferBytes = 102400;

struct Reception {
    CURL* handle = nullptr;
    std::string body;
    bool sized = false;
};

// The body goes into a string sized once from the Content-Length: grown by doubling
// instead, its memory went back to the system after every GET and was faulted in again.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& reception = *static_cast<Reception*>(user);
    if (!reception.sized) {
        reception.sized = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(reception.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                CURLE_OK &&
            length > 0) {
            reception.body.reserve(static_cast<std::size_t>(length));
        }
    }
    reception.body.append(data, size * count);
    return size * count;
}

}  // namespace

std::string bare_get(const std::string& url) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Reception reception;
    if (!initialised)
        return {};
    reception.handle = curl_easy_init();
    if (reception.handle == nullptr)
        return {};
    CURL* h = reception.handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // No SIGPIPE handler set and restored around its calls (15 to 18 system calls a GET).
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReadBufferBytes);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reception);
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    return std::move(reception.body);
}

}  // namespace zerlith::bench
