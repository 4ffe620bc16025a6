#pragma once
// The few socket calls the loopback HTTP server makes, behind one seam: BSD sockets on Linux
// (loopback_socket_posix.cpp), Winsock on Windows (loopback_socket_windows.cpp).

#include <cstddef>
#include <cstdint>

namespace zerlith::testing::sockets {

// A socket (an fd, or a Winsock SOCKET); kNone for none.
using Socket = std::intptr_t;
inline constexpr Socket kNone = -1;

// A listening TCP socket on 127.0.0.1 at the port given, or when that is 0 at a port the
// system picks, which it stores in port; kNone when there is none.
Socket listen_on_loopback(std::uint16_t& port);
// The next connection, or kNone.
Socket accept_connection(Socket listener);
// Connects to 127.0.0.1:port and closes again at once (wakes an accept).
void knock(std::uint16_t port);

// 1 when there is something to read (or the peer has closed), 0 when the time ran out first,
// -1 on an error.
int wait_readable(Socket socket, int timeout_ms);
// recv(): the count received, 0 at the peer's close, negative on an error.
long receive(Socket socket, char* buffer, std::size_t size);
// send() without a signal on a closed peer, repeated when interrupted: the count sent, or
// negative on an error.
long send_some(Socket socket, const char* bytes, std::size_t size);

// Ends both directions (the peer reads its end).
void shut_down(Socket socket);
// Makes the close that follows a reset instead of an orderly end, and shuts both directions.
void reset_on_close(Socket socket);
void close_socket(Socket socket);

}  // namespace zerlith::testing::sockets
