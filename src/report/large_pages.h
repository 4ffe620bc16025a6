#pragma once
// Memory of tens of megabytes that is filled once from start to end (the reader's rows and
// text store) costs as much in the system's page faults as in the filling: one fault for each
// 4 KiB page. Where the system has larger pages for the asking (Linux's transparent huge
// pages), such a block asks for them, and takes one fault for each 2 MiB. Elsewhere nothing
// is done.

#include <cstddef>

namespace zerlith {

// Asks for large pages under the whole large pages of [data, data + bytes), not yet touched.
void prefer_large_pages(const void* data, std::size_t bytes);

}  // namespace zerlith
