/*
 * Implements the same seam with Winsock: a SOCKET is widened to the seam's integer type,
 * INVALID_SOCKET becomes kNone, and Winsock is started when the first listening socket is made.
 * Waiting uses select instead of poll, sends are not repeated after an interruption, and lengths
 * are narrowed to int because Winsock takes them so.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "support/loopback_socket.h"

namespace zerlith::testing::sockets {

namespace {

SOCKET handle_of(Socket socket) {
    return static_cast<SOCKET>(socket);
}

Socket socket_of(SOCKET handle) {
    // Mapping INVALID_SOCKET to kNone lets callers test one value on both platforms.
    return handle == INVALID_SOCKET ? kNone : static_cast<Socket>(handle);
}

// Winsock is started once for the process and left started.
void start_winsock() {
    // A function-local static is initialised once even when several threads get here together, so
    // WSAStartup runs a single time; its result is kept but not checked.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return addr;
}

}  // namespace

Socket listen_on_loopback(std::uint16_t& port) {
    start_winsock();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return kNone;
    sockaddr_in addr = loopback_address(port);
    int len = sizeof addr;
    // With port 0 the system picks the port, and getsockname reads it back into port; on a failure
    // the socket is closed and kNone returned.
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 128) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::closesocket(s);
        return kNone;
    }
    port = ntohs(addr.sin_port);
    return socket_of(s);
}

Socket accept_connection(Socket listener) {
    return socket_of(::accept(handle_of(listener), nullptr, nullptr));
}

void knock(std::uint16_t port) {
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return;
    sockaddr_in addr = loopback_address(port);
    ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::closesocket(s);
}

int wait_readable(Socket socket, int timeout_ms) {
    // select, which every Windows has (WSAPoll came with Vista); a negative time waits on.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(handle_of(socket), &readable);
    // The milliseconds are split into seconds and microseconds: 1500 gives {1, 500000}.
    timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    // Winsock ignores select's first argument, so 0 is passed.
    const int ready = ::select(0, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &limit);
    if (ready == SOCKET_ERROR)
        return -1;
    return ready > 0 ? 1 : 0;
}

long receive(Socket socket, char* buffer, std::size_t size) {
    // Winsock takes the length as an int.
    return ::recv(handle_of(socket), buffer, static_cast<int>(size), 0);
}

long send_some(Socket socket, const char* bytes, std::size_t size) {
    return ::send(handle_of(socket), bytes, static_cast<int>(size), 0);
}

void shut_down(Socket socket) {
    ::shutdown(handle_of(socket), SD_BOTH);
}

void reset_on_close(Socket socket) {
    // Lingering on with a zero timeout makes the later close send a reset and drop unsent data.
    linger l{1, 0};
    ::setsockopt(handle_of(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l),
                 sizeof l);
    ::shutdown(handle_of(socket), SD_BOTH);
}

void close_socket(Socket socket) {
    ::closesocket(handle_of(socket));
}

}  // namespace zerlith::testing::sockets
