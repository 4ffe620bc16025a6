// The numbered services on loopback, in a process of their own so that a test measuring its
// own memory does not count the server's. Prints the proxy address to use, then serves until
// its standard input closes.

#include <unistd.h>

#include <cstdio>

#include "support/loopback_http_server.h"
#include "support/numbered_services.h"

int main() {
    zerlith::testing::LoopbackHttpServer server{zerlith::testing::numbered_services()};
    std::printf("%s\n", server.base_url().c_str());
    std::fflush(stdout);
    char sink[256];
    while (::read(STDIN_FILENO, sink, sizeof sink) > 0) {
    }
    return 0;
}
