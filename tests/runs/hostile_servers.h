#pragma once
// What a hostile server does with one request of a lookup: bodies that never end, broken
// chunks, bytes that are no HTTP, resets, silence. Each is a Behaviour: `page` is what the
// service would have answered; true once the connection has ended from the client's side, or
// the server broke it off itself.

#include <functional>
#include <string>

#include "support/loopback_http_server.h"

namespace zerlith::testing::hostile {

using Behaviour =
    std::function<bool(const ReceivedRequest& request, const std::string& page, Connection& c)>;

// The page, then filler up to an announced 1 GiB.
bool gigabyte_body(const ReceivedRequest&, const std::string& page, Connection& c);
// The page without a Content-Length, then a blank a second for ten minutes.
bool byte_a_second_after_the_page(const ReceivedRequest&, const std::string& page, Connection& c);
// A status line, then 1 GiB of header lines.
bool endless_header_lines(const ReceivedRequest&, const std::string&, Connection& c);
// A redirect to the URL asked for.
bool redirect_to_itself(const ReceivedRequest& r, const std::string&, Connection& c);

// Chunked bodies: a bad size after the page's chunk, a bad size first, a chunk longer than
// its size, and the page's chunk with no last chunk before the close.
bool bad_chunk_size_after_the_page(const ReceivedRequest&, const std::string& page, Connection& c);
bool bad_chunk_size_first(const ReceivedRequest&, const std::string& page, Connection& c);
bool chunk_longer_than_said(const ReceivedRequest&, const std::string& page, Connection& c);
bool no_last_chunk_then_close(const ReceivedRequest&, const std::string& page, Connection& c);

// Replies that are no HTTP: random bytes, a PNG, the page alone as an HTTP/0.9 server sends it.
bool random_bytes(const ReceivedRequest&, const std::string&, Connection& c);
bool binary_blob(const ReceivedRequest&, const std::string&, Connection& c);
bool body_without_status_line(const ReceivedRequest&, const std::string& page, Connection& c);

// A reset in the middle of the page, or right after the head.
bool reset_mid_body(const ReceivedRequest&, const std::string& page, Connection& c);
bool reset_after_the_head(const ReceivedRequest&, const std::string&, Connection& c);

// The request read, and nothing sent.
bool never_answer(const ReceivedRequest&, const std::string&, Connection& c);

}  // namespace zerlith::testing::hostile
