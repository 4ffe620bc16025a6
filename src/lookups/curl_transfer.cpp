#include "lookups/curl_transfer.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#include "lookups/head_values.h"

namespace zerlith {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of a header line of that name, or nothing when the line is another header.
std::optional<std::string_view> header_value(std::string_view line, std::string_view name) {
    if (!starts_with_ignoring_case(line, name) || line.size() <= name.size() ||
        line[name.size()] != ':') {
        return std::nullopt;
    }
    return trimmed(line.substr(name.size() + 1));
}

}  // namespace

CurlTransfer::CurlTransfer(CURL* handle, std::size_t max_body,
                           std::chrono::milliseconds idle_timeout)
    : handle_(handle), max_body_(max_body), idle_timeout_(idle_timeout) {
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CurlTransfer::on_body);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &CurlTransfer::on_header);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle_, CURLOPT_PREREQFUNCTION, &CurlTransfer::on_request_ready);
    curl_easy_setopt(handle_, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::on_progress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
}

void CurlTransfer::start_request() {
    body_.clear();
    head_ = Head{};
    redirect_.reset();
    connected_ = false;
    last_activity_ = Clock::now();
}

std::size_t CurlTransfer::take(std::string_view data) {
    last_activity_ = Clock::now();
    std::size_t room = max_body_ - body_.size();
    if (head_.content_length)
        room = std::min(room, *head_.content_length - body_.size());
    const std::size_t taken = std::min(data.size(), room);
    body_.append(data.data(), taken);
    const bool complete = head_.content_length && body_.size() == *head_.content_length;
    // Less than offered ends the transfer; what was taken is kept. A body complete at its
    // Content-Length ends it too, also when the server keeps the connection open.
    return complete ? 0 : taken;
}

// Reads one line of a head; false ends the transfer.
bool CurlTransfer::read_header_line(std::string_view line) {
    last_activity_ = Clock::now();
    if (line.starts_with("HTTP/")) {
        head_ = Head{};  // a new response, after a 1xx one
    } else if (const auto length = header_value(line, "Content-Length")) {
        if (!head_.seen_content_length)
            head_.content_length = announced_content_length(*length);
        head_.seen_content_length = true;
    } else if (const auto coding = header_value(line, "Transfer-Encoding")) {
        head_.chunked = head_.chunked || names_chunked(*coding);
    } else if (const auto location = header_value(line, "Location")) {
        if (!head_.location && !location->empty())
            head_.location = Text(*location);
    } else if (trimmed(line).empty()) {
        return head_complete();
    }
    return true;
}

bool CurlTransfer::head_complete() {
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400 && head_.location) {
        redirect_ = head_.location;
        return false;
    }
    if (head_.chunked)
        head_.content_length.reset();  // the chunks tell where the body ends
    // A final response announced empty ends with its head, also when the server keeps the
    // connection open: no body byte will come to end it.
    if (head_.content_length == 0u && status >= 200)
        return false;
    if (head_.content_length)
        body_.reserve(std::min(*head_.content_length, max_body_));
    return true;
}

std::size_t CurlTransfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<CurlTransfer*>(self)->take(std::string_view(data, size * count));
}

std::size_t CurlTransfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
    const std::size_t n = size * count;
    return static_cast<CurlTransfer*>(self)->read_header_line(std::string_view(data, n)) ? n : 0;
}

int CurlTransfer::on_request_ready(void* self, char*, char*, int, int) {
    auto& t = *static_cast<CurlTransfer*>(self);
    t.connected_ = true;
    t.last_activity_ = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int CurlTransfer::on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<const CurlTransfer*>(self);
    if (!t.connected_)
        return 0;  // until connected, the connect time-out applies
    return Clock::now() - t.last_activity_ > t.idle_timeout_ ? 1 : 0;
}

}  // namespace zerlith
