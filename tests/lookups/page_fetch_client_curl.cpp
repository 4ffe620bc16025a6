// The libcurl fetch's side of the shared page fetch cases: it runs every one of them, and
// reads the proxy from the environment, which each case clears.
#include "page_fetch_client.h"
#include "support/environment.h"

namespace zerlith::testing {

const char* known_difference(FetchDifference) {
    return nullptr;
}

bool sends_one_accept_header() {
    return true;
}

void PageFetchCase::SetUp() {
    clear_proxy_environment();
}

void PageFetchCase::TearDown() {
    clear_proxy_environment();
}

}  // namespace zerlith::testing
