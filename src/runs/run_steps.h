#pragma once
// The steps both runs share: what they accept as a domain and how they refuse one, and the
// nine report lines of one domain, appended one by one as each lookup returns.

#include "lookups/page_fetch.h"
#include "lookups/text.h"
#include "shell/view/view_operations.h"

namespace zerlith {

// A domain is accepted when it has more than 3 bytes; nothing else is checked.
constexpr bool domain_accepted(const Text& domain) {
    return domain.size() > 3;
}

// Shows the rejection message and returns when the user has dismissed it.
void show_rejection(ViewOperations& view);

// Appends the header (prefix, domain, CR LF CR LF), the nine lookups' lines in report order
// and the footer to the box, each at once, before the next lookup starts. Every lookup
// fetches under the given limits.
void append_report_block(ViewOperations& view, Control box, const Text& header_prefix,
                         const Text& domain, const Text& footer, const FetchLimits& limits);

}  // namespace zerlith
