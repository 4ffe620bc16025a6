/*
 * A plain GET through WinINet: one direct session opened on the first call and kept for the
 * process, then for each URL a request that neither reads nor fills the cache, read in 16 KiB
 * chunks and closed.
 */
#include <windows.h>
#include <wininet.h>

#include "bare_get.h"

namespace zerlith::bench {

std::string bare_get(const std::string& url) {
    static const HINTERNET internet =
        InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    std::string body;
    if (internet == nullptr)
        return body;
    HINTERNET request = InternetOpenUrlA(internet, url.c_str(), nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    if (request == nullptr)
        return body;
    char buffer[16384];
    DWORD read = 0;
    // Stops at a failed read or a zero-byte read, which ends the body; bytes read before a failure
    // stay in the result.
    while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0)
        body.append(buffer, read);
    InternetCloseHandle(request);
    return body;
}

}  // namespace zerlith::bench
