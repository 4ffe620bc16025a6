/*
 * Holds the steps both runs share: the rejection message box, and a domain's report block appended
 * to a box piece by piece as the header, one line per lookup and the footer.
 */
#include "runs/run_steps.h"

#include "lookups/lookups.h"
#include "runs/run_texts.h"

namespace zerlith {

void show_rejection(ViewOperations& view) {
    view.show_message_box(run_texts().rejection_text, 0, run_texts().rejection_title);
}

void append_report_block(ViewOperations& view, Control box, const Text& header_prefix,
                         const Text& domain, const Text& footer, const FetchLimits& limits) {
    view.append_to_edit_box(box, join({header_prefix, domain, run_texts().header_end}));
    for (const Lookup lookup : kLookupsInReportOrder)
        view.append_to_edit_box(box, lookup(domain, limits));
    view.append_to_edit_box(box, footer);
}

}  // namespace zerlith
