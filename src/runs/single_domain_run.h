#pragma once
// The single-domain run: the domain of 域名编辑框 into pr编辑框, on a worker of its own.

#include "lookups/page_fetch.h"
#include "shell/view/view_operations.h"

namespace zerlith {

// The run itself, on the calling thread: read the domain, refuse it or append its block.
// Its lookups fetch under the given limits; the program runs with the defaults.
void single_domain_run(ViewOperations& view, const FetchLimits& limits = FetchLimits{});

}  // namespace zerlith
