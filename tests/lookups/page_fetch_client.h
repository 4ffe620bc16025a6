#pragma once
// What the page fetch's client does its own way on each build. The cases of
// page_fetch_*_test.cpp run on both builds; each client says here only where it differs:
// libcurl on Linux (page_fetch_client_curl.cpp), WinINet on Windows
// (page_fetch_client_wininet.cpp).

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace zerlith::testing {

// Where the page fetch of a build is known to differ from the cases that both run.
enum class FetchDifference {
    // A reply that starts with no status line is its body.
    kReplyWithoutStatusLine,
    // Path and query bytes of 0x80 and above go on the request line as they are.
    kHighBytesOnTheRequestLine,
    // The overall limit also ends a head that never ends.
    kHeadThatNeverEnds,
    // A Location of a query alone replaces the query of the URL it answered.
    kLocationOfAQueryAlone,
    // The fragment of a Location never goes on the wire.
    kFragmentOfALocation,
    // A blank at the end of the URL counts towards the path's limit.
    kBlankAtTheEndOfALongPath,
    // The client hangs up once a body announced empty has come, also on a kept-alive
    // connection.
    kHangsUpAfterAnEmptyBody,
    // A Location that sends the client back where it was ends the fetch after a few turns.
    kRedirectLoop,
    // A cookie set on the first fetches, made at once, is sent by the next fetch.
    kCookieOfConcurrentFirstFetches,
};

// Why this build's client does the case otherwise ("a known difference of Wine: ..." where
// Wine's library differs from Windows'), or nullptr when the case runs.
const char* known_difference(FetchDifference difference);

// Whether a case runs here; one this build is known to do otherwise is named in the output.
inline bool runs_here(std::optional<FetchDifference> difference, const char* what) {
    if (!difference)
        return true;
    const char* reason = known_difference(*difference);
    if (reason != nullptr)
        std::cout << "case \"" << what << "\" not run: " << reason << "\n";
    return reason == nullptr;
}

// Whether the client sends exactly one Accept header (WinINet may add its accept-type entry
// to the one of the header text).
bool sends_one_accept_header();

// Each case starts with a client that goes straight to the loopback server it names.
class PageFetchCase : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace zerlith::testing

// Skips the rest of a case this build is known to do otherwise, with the reason.
#define ZERLITH_SKIP_KNOWN_FETCH_DIFFERENCE(difference)                            \
    do {                                                                           \
        if (const char* reason = ::zerlith::testing::known_difference(difference)) \
            GTEST_SKIP() << reason;                                                \
    } while (false)
