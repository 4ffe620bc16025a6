// The services' answers for the given domains, served on loopback until the process is
// ended: for showing the program at work without reaching any real service. Prints the
// proxy address to use, then serves.
//   zerlith_loopback_services a.com b.net ...

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "support/loopback_http_server.h"
#include "support/service_pages.h"

int main(int argc, char** argv) {
    std::map<std::string, std::string> pages;
    for (int i = 1; i < argc; ++i)
        pages.merge(zerlith::testing::service_pages(argv[i]));
    zerlith::testing::LoopbackHttpServer server{zerlith::testing::exact_routes(pages)};
    std::printf("%s\n", server.base_url().c_str());
    std::fflush(stdout);
    for (;;)
        ::pause();
}
