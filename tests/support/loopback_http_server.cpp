/*
 * Runs a small HTTP server on the loopback for tests. The constructor listens and starts an
 * acceptor thread, which gives each accepted connection a worker thread: the worker reads the
 * request head, records the parsed request under the mutex, and passes it with a Connection to the
 * test's handler, then closes the socket once the handler returns. The handler answers through
 * send, trickle, hold or reset. stop sets the shared stopping_ flag, wakes the acceptor with a
 * connection of its own, shuts down the open sockets so blocked workers return, and joins every
 * thread.
 */
#include "support/loopback_http_server.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>

#include "support/loopback_socket.h"

namespace zerlith::testing {

namespace {

// Checked before each read, so a head may grow to this plus one 4096-byte buffer before it is
// refused.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// Each wait for more head bytes gives up after five seconds, so a silent client cannot hold its
// worker.
constexpr int kHeadReadTimeoutMs = 5000;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The request line is split at its first and last spaces: "GET /a b HTTP/1.1" gives target "/a b";
// with fewer than two spaces, method, target and version stay empty.
ReceivedRequest parse_head(std::string head) {
    ReceivedRequest r;
    r.head = std::move(head);
    std::string_view rest = r.head;
    auto next_line = [&rest]() {
        const std::size_t end = rest.find("\r\n");
        std::string_view line = rest.substr(0, end);
        // A last line without CRLF is taken whole and leaves nothing.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
        return line;
    };
    r.request_line = std::string(next_line());
    const std::size_t sp1 = r.request_line.find(' ');
    const std::size_t sp2 = r.request_line.rfind(' ');
    if (sp1 != std::string::npos && sp2 != sp1) {
        r.method = r.request_line.substr(0, sp1);
        r.target = r.request_line.substr(sp1 + 1, sp2 - sp1 - 1);
        r.version = r.request_line.substr(sp2 + 1);
    }
    // Headers end at the first empty line; lines without a colon are skipped, leading spaces of a
    // value are trimmed but trailing ones kept, and repeated names are all kept in order.
    for (std::string_view line = next_line(); !line.empty(); line = next_line()) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        r.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return r;
}

// Reads up to the blank line that ends the request head.
bool read_head(sockets::Socket socket, std::string& head) {
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxHeadBytes)
            return false;
        if (sockets::wait_readable(socket, kHeadReadTimeoutMs) <= 0)
            return false;
        const long n = sockets::receive(socket, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // Cut just after the blank line, so any body bytes already received are dropped.
    head.resize(head.find("\r\n\r\n") + 4);
    return true;
}

}  // namespace

// The first header with that name, compared regardless of case; a missing header and an empty
// value both give "".
std::string ReceivedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name))
            return value;
    }
    return {};
}

int ReceivedRequest::header_count(std::string_view name) const {
    return static_cast<int>(std::count_if(headers.begin(), headers.end(),
                                          [&](const auto& h) { return iequals(h.first, name); }));
}

// send_some may take only part of the bytes, so it loops; zero or a negative count is a failure.
bool Connection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const long n = sockets::send_some(socket_, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Connection::trickle(std::string_view bytes, std::chrono::milliseconds pause) {
    for (const char c : bytes) {
        // Stops early when the server stops, a send fails, or hold sees the peer close, so true
        // means every byte went out one at a time.
        if (stopping_ || !send(std::string_view(&c, 1)) || hold(pause))
            return false;
    }
    return true;
}

// True only when the peer closed the connection; false on timeout or stop. Bytes received
// meanwhile are thrown away, and waits of at most 50 ms let a stop be seen soon.
bool Connection::hold(std::chrono::milliseconds at_most) {
    const auto until = std::chrono::steady_clock::now() + at_most;
    char sink[1024];
    while (!stopping_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = sockets::wait_readable(
            socket_, static_cast<int>(std::min<long long>(left.count(), 50)));
        if (ready > 0 && sockets::receive(socket_, sink, sizeof sink) <= 0)
            return true;
    }
    return false;
}

void Connection::reset() {
    sockets::reset_on_close(socket_);
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::uint16_t port)
    : handler_(std::move(handler)), port_(port) {
    listener_ = sockets::listen_on_loopback(port_);
    if (listener_ == sockets::kNone)
        throw std::runtime_error("loopback server: cannot listen");
    // The acceptor starts last, so its thread sees a listening socket.
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

std::string LoopbackHttpServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackHttpServer::connection_count() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void LoopbackHttpServer::stop() {
    // The exchange makes a second stop, as from the destructor after an explicit one, return at
    // once.
    if (stopping_.exchange(true))
        return;
    // The acceptor sees the stop at its next connection: this one.
    sockets::knock(port_);
    if (acceptor_.joinable())
        acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Shutting the sockets makes workers blocked in them return. The workers are joined after
        // the lock is released, since each one takes the mutex as it finishes.
        for (const sockets::Socket socket : open_sockets_)
            sockets::shut_down(socket);
        workers.swap(workers_);
    }
    for (std::thread& t : workers)
        t.join();
    // The listener is closed only after the acceptor has been joined.
    sockets::close_socket(listener_);
}

void LoopbackHttpServer::accept_loop() {
    for (;;) {
        const sockets::Socket socket = sockets::accept_connection(listener_);
        // The flag is read after accept returns, so the knock's connection is closed and the loop
        // ends.
        if (stopping_) {
            if (socket != sockets::kNone)
                sockets::close_socket(socket);
            return;
        }
        if (socket == sockets::kNone)
            continue;
        // Served connections' threads are joined as new ones come, so a long test keeps a
        // few threads rather than one per connection it ever had.
        std::vector<std::thread> done;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
            open_sockets_.push_back(socket);
            // Finished workers, those whose ids serve recorded as it ended, are moved to the end
            // and joined outside the lock.
            const auto finished =
                std::partition(workers_.begin(), workers_.end(), [this](const std::thread& worker) {
                    return std::find(finished_workers_.begin(), finished_workers_.end(),
                                     worker.get_id()) == finished_workers_.end();
                });
            std::move(finished, workers_.end(), std::back_inserter(done));
            workers_.erase(finished, workers_.end());
            finished_workers_.clear();
            // Added under the lock, so stop finds it among the workers to join.
            workers_.emplace_back([this, socket] { serve(socket); });
        }
        for (std::thread& worker : done)
            worker.join();
    }
}

void LoopbackHttpServer::serve(sockets::Socket socket) {
    std::string head;
    // When no full head comes, no request is recorded and the handler is not called; the socket is
    // only closed.
    if (read_head(socket, head)) {
        ReceivedRequest request = parse_head(std::move(head));
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so a test sees the request even while the handler
            // holds the connection.
            requests_.push_back(request);
        }
        Connection connection(socket, stopping_);
        handler_(request, connection);
    }
    std::lock_guard lock(mutex_);
    // Removed before closing, so stop never shuts down a socket already closed.
    open_sockets_.erase(std::remove(open_sockets_.begin(), open_sockets_.end(), socket),
                        open_sockets_.end());
    sockets::close_socket(socket);
    // The id goes in last; the acceptor joins this thread at its next connection, or stop joins
    // it.
    finished_workers_.push_back(std::this_thread::get_id());
}

std::string http_response(int status, std::string_view body, bool content_length,
                          std::string_view extra_headers) {
    // The reason phrase is only OK or Error. extra_headers is added as it is, so each header in it
    // must end with CRLF.
    std::string r = "HTTP/1.0 " + std::to_string(status) + (status < 400 ? " OK" : " Error") +
                    "\r\nContent-Type: text/html\r\n";
    if (content_length)
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += extra_headers;
    r += "\r\n";
    r += body;
    return r;
}

Handler always_answer(std::string raw_response) {
    // Every request gets the same bytes; whether they were sent is not checked.
    return [raw = std::move(raw_response)](const ReceivedRequest&, Connection& c) { c.send(raw); };
}

Handler route_table(std::map<std::string, std::string> routes) {
    return [routes = std::move(routes)](const ReceivedRequest& request, Connection& connection) {
        for (const auto& [prefix, body] : routes) {
            // The routes are tried in the map's sorted order and the first prefix of the target
            // wins: with "/a" and "/ab", the target "/abc" gets the body of "/a".
            if (request.target.rfind(prefix, 0) == 0) {
                connection.send(http_response(200, body));
                return;
            }
        }
        connection.send(http_response(404, "no such page"));
    };
}

}  // namespace zerlith::testing
