/*
 * Implements the socket seam with BSD sockets: each Socket value is a file descriptor widened to
 * the seam's integer type, and any failed call comes back as kNone or a negative count rather than
 * an errno. Sockets are created close-on-exec, so a program the tests start with exec does not
 * inherit the server's descriptors.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "support/loopback_socket.h"

namespace zerlith::testing::sockets {

namespace {

int fd_of(Socket socket) {
    return static_cast<int>(socket);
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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kNone;
    sockaddr_in addr = loopback_address(port);
    socklen_t len = sizeof addr;
    // Binding to port 0 lets the kernel choose; getsockname then reads the chosen port back (0 in,
    // for example 43817 out). On any failure the descriptor is closed before returning kNone.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return kNone;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

Socket accept_connection(Socket listener) {
    const int fd = ::accept4(fd_of(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNone : fd;
}

void knock(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in addr = loopback_address(port);
    // The result is ignored: made or refused, the connection is closed at once, and only the
    // wake-up matters.
    [[maybe_unused]] const int connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd);
}

int wait_readable(Socket socket, int timeout_ms) {
    pollfd p{fd_of(socket), POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    return ready > 0 ? 1 : 0;
}

long receive(Socket socket, char* buffer, std::size_t size) {
    return ::recv(fd_of(socket), buffer, size, 0);
}

long send_some(Socket socket, const char* bytes, std::size_t size) {
    for (;;) {
        // MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE, which would end the
        // whole test process; the send fails with a negative count instead.
        const ssize_t n = ::send(fd_of(socket), bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

void shut_down(Socket socket) {
    ::shutdown(fd_of(socket), SHUT_RDWR);
}

void reset_on_close(Socket socket) {
    // Lingering on with a zero timeout makes the close drop unsent data and send a reset.
    linger l{1, 0};
    ::setsockopt(fd_of(socket), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::shutdown(fd_of(socket), SHUT_RDWR);
}

void close_socket(Socket socket) {
    ::close(fd_of(socket));
}

}  // namespace zerlith::testing::sockets
