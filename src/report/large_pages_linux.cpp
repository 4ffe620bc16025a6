#include <sys/mman.h>

#include <cstdint>

#include "report/large_pages.h"

namespace zerlith {

namespace {

// Transparent huge pages on x86-64 and most other processors Linux runs on.
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

}  // namespace

void prefer_large_pages(const void* data, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first)  // a hint: where it is refused, the block has small pages
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace zerlith
