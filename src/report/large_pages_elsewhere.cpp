// Windows gives large pages only to a program whose user holds the right to lock memory,
// and only as memory taken at once: a report has small pages there.
#include "report/large_pages.h"

namespace zerlith {

void prefer_large_pages(const void*, std::size_t) {}

}  // namespace zerlith
