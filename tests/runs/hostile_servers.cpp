/*
 * Server-side replies to one lookup request, each breaking HTTP in one way: a body that never
 * ends, a broken chunked body, bytes that are no HTTP, a reset, or silence. Each gets the request,
 * the page the service would have answered and the connection, and works only through the
 * connection's send, trickle, reset and hold. A send that fails ends the behaviour at once with
 * true. Behaviours that have sent all they mean to either return true after closing or resetting,
 * or leave the result to hold.
 */
#include "hostile_servers.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string_view>

namespace zerlith::testing::hostile {

namespace {

using namespace std::chrono_literals;

// Announces a chunked body with no Content-Length, so the body's length rests only on the chunk
// sizes that follow.
std::string chunked_head() {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
}

// Size in lowercase hex, a line end, the bytes and a line end: 26 bytes give "1a\r\n", the bytes,
// "\r\n". 32 characters hold any size_t in hex.
std::string chunk(const std::string& bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}

}  // namespace

bool gigabyte_body(const ReceivedRequest&, const std::string& page, Connection& c) {
    // 1 GiB is announced and then sent in 1 MiB pieces. The last piece is cut to kAnnounced -
    // sent, so the total equals the announced length: a 1000-byte page leaves a last piece of
    // 1048576 - 1000 bytes.
    constexpr std::size_t kAnnounced = std::size_t{1} << 30;
    if (!c.send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kAnnounced) + "\r\n\r\n") ||
        !c.send(page))
        return true;
    const std::string filler(std::size_t{1} << 20, 'z');
    for (std::size_t sent = page.size(); sent < kAnnounced; sent += filler.size()) {
        if (!c.send(std::string_view(filler).substr(0, kAnnounced - sent)))
            return true;
    }
    return c.hold(60s);
}

bool byte_a_second_after_the_page(const ReceivedRequest&, const std::string& page, Connection& c) {
    // No Content-Length: the body would end only at the close, ten minutes on.
    c.send("HTTP/1.0 200 OK\r\n\r\n" + page);
    // Sends 600 blanks, one a second.
    return !c.trickle(std::string(600, ' '), 1s);
}

bool endless_header_lines(const ReceivedRequest&, const std::string&, Connection& c) {
    if (!c.send("HTTP/1.0 200 OK\r\n"))
        return true;
    std::string lines;
    for (int i = 0; i < 64; ++i)
        lines += "X-Filler: " + std::string(1000, 'h') + "\r\n";
    // 64 lines of 1012 bytes each, sent over and over until at least 1 GiB has gone out.
    for (std::size_t sent = 0; sent < std::size_t{1} << 30; sent += lines.size()) {
        if (!c.send(lines))
            return true;
    }
    return c.hold(60s);
}

bool redirect_to_itself(const ReceivedRequest& r, const std::string&, Connection& c) {
    // Location is the request's own target, so following it asks for the same URL again.
    c.send(http_response(302, "again", true, "Location: " + r.target + "\r\n"));
    return c.hold(60s);
}

bool bad_chunk_size_after_the_page(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(chunked_head() + chunk(page) + "zz\r\nnot hex\r\n0\r\n\r\n");
    return c.hold(60s);
}

bool bad_chunk_size_first(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(chunked_head() + "zz\r\n" + page + "\r\n0\r\n\r\n");
    return c.hold(60s);
}

bool chunk_longer_than_said(const ReceivedRequest&, const std::string& page, Connection& c) {
    // The size says five bytes, but more bytes follow before the chunk's line end.
    c.send(chunked_head() + chunk(page) + "5\r\nfive and more\r\n0\r\n\r\n");
    return c.hold(60s);
}

bool no_last_chunk_then_close(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(chunked_head() + chunk(page));
    return true;  // the server closes
}

bool random_bytes(const ReceivedRequest&, const std::string&, Connection& c) {
    // A fixed seed, so the bytes are the same in every run.
    std::mt19937 generator(2011);
    std::string bytes(4096, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    bytes[0] = '\x8f';  // not the start of "HTTP/", which a client would wait to see whole
    c.send(bytes);
    return c.hold(60s);
}

bool binary_blob(const ReceivedRequest&, const std::string&, Connection& c) {
    c.send("\x89PNG\r\n\x1a\n" + std::string(8192, '\0') + "IEND\xae\x42\x60\x82");
    return c.hold(60s);
}

bool body_without_status_line(const ReceivedRequest&, const std::string& page, Connection& c) {
    c.send(page);  // as an HTTP/0.9 server answers: the body, then the close
    return true;
}

bool reset_mid_body(const ReceivedRequest&, const std::string& page, Connection& c) {
    // Announces 100000 bytes, sends the page and 1000 blanks, then resets instead of closing.
    c.send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + page + std::string(1000, ' '));
    c.reset();
    return true;
}

bool reset_after_the_head(const ReceivedRequest&, const std::string&, Connection& c) {
    c.send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n");
    c.reset();
    return true;
}

bool never_answer(const ReceivedRequest&, const std::string&, Connection& c) {
    return c.hold(60s);
}

}  // namespace zerlith::testing::hostile
