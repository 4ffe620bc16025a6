// The WinINet fetch's side of the shared page fetch cases: it opens its session without a
// proxy; it differs from libcurl in a few ways of its own, and under Wine skips the cases
// where Wine's WinINet differs from Windows'.
#include "page_fetch_client.h"
#include "support/under_wine.h"

namespace zerlith::testing {

namespace {

const char* wine_difference(FetchDifference difference) {
    switch (difference) {
        case FetchDifference::kReplyWithoutStatusLine:
            return "a known difference of Wine: its WinINet gives no body for a reply without a "
                   "status line";
        case FetchDifference::kHighBytesOnTheRequestLine:
            return "a known difference of Wine: its WinINet clears the high bit of every path byte "
                   "of 0x80 and above";
        case FetchDifference::kHeadThatNeverEnds:
            return "a known difference of Wine: closing a request handle does not end an "
                   "HttpSendRequestA under way in its WinINet";
        case FetchDifference::kLocationOfAQueryAlone:
            return "a known difference of Wine: its WinINet resolves a Location of a query alone "
                   "against the folder of the URL";
        case FetchDifference::kFragmentOfALocation:
            return "a known difference of Wine: its WinINet sends the fragment of a Location";
        case FetchDifference::kRedirectLoop:
            return "a known difference of Wine: its WinINet follows a redirect loop for minutes "
                   "before it gives up";
        default:
            return nullptr;
    }
}

}  // namespace

const char* known_difference(FetchDifference difference) {
    switch (difference) {
        case FetchDifference::kBlankAtTheEndOfALongPath:
            return "WinINet's split does not count a blank at the end of the URL";
        case FetchDifference::kHangsUpAfterAnEmptyBody:
            return "WinINet keeps a kept-alive connection open for its next request";
        case FetchDifference::kCookieOfConcurrentFirstFetches:
            return "WinINet's cookies are its own store's, not one client state of the fetch";
        default:
            return under_wine() ? wine_difference(difference) : nullptr;
    }
}

// The accept-type entry and the extra header text both ask for any media type.
bool sends_one_accept_header() {
    return false;
}

void PageFetchCase::SetUp() {}

void PageFetchCase::TearDown() {}

}  // namespace zerlith::testing
