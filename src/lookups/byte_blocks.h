#pragma once
// Bytes looked at sixteen at a time with SSE2, for walking texts of megabytes: the line breaks
// of a history in the edit box, the end marks of a data file under the read rule.
//
// The Windows build targets 32-bit processors from before SSE2, so there the instructions are
// compiled for these functions alone and used only when the processor has them, asked once at
// run time; where SSE2 is in the baseline (x86-64) they are inlined as any other code. Callers
// walk byte by byte where `can_scan_blocks()` is false.

#include <cstddef>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define ZERLITH_BLOCK_SCAN 1
#define ZERLITH_SSE2 __attribute__((target("sse2")))
#else
#define ZERLITH_SSE2
#endif

namespace zerlith {

inline constexpr std::size_t kBlockBytes = 16;

#if defined(ZERLITH_BLOCK_SCAN)

inline bool can_scan_blocks() {
#if defined(__SSE2__)
    return true;
#else
    static const bool has_sse2 = __builtin_cpu_supports("sse2");
    return has_sse2;
#endif
}

// Bit i set when block[i] is `a` or `b`.
ZERLITH_SSE2 inline unsigned either_byte_in_block(const char* block, char a, char b) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b)));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

#else

inline bool can_scan_blocks() {
    return false;
}
inline unsigned either_byte_in_block(const char*, char, char) {
    return 0;
}

#endif

}  // namespace zerlith
