#pragma once
// Line breaks found sixteen bytes at a time with SSE2 (lookups/byte_blocks.h), for walking a
// history of megabytes.

#include <array>
#include <cstddef>
#include <string_view>

#include "lookups/byte_blocks.h"

namespace zerlith::edit_box {

using zerlith::can_scan_blocks;
using zerlith::kBlockBytes;

#if defined(ZERLITH_BLOCK_SCAN)

// Bit i set when block[i] is a CR or an LF.
ZERLITH_SSE2 inline unsigned breaks_in_block(const char* block) {
    return either_byte_in_block(block, '\r', '\n');
}

// Bit i set when block[i] ends a line: an LF, or a CR that no LF follows. Reads block[16].
ZERLITH_SSE2 inline unsigned line_ends_in_block(const char* block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i ends = _mm_or_si128(
        _mm_cmpeq_epi8(bytes, lf),
        _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    return static_cast<unsigned>(_mm_movemask_epi8(ends));
}

#else

inline unsigned breaks_in_block(const char*) {
    return 0;
}
inline unsigned line_ends_in_block(const char*) {
    return 0;
}

#endif

// Whether the byte at `at` ends a line: an LF, or a CR that no LF follows.
inline bool ends_line(std::string_view text, std::size_t at) {
    return text[at] == '\n' ||
           (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

// The bits set in a 16-bit mask; without a population count instruction in the baseline
// instruction set, the compiler's own would be a call.
inline std::size_t bit_count(unsigned mask) {
    static constexpr auto kBitsOfByte = [] {
        std::array<unsigned char, 256> bits{};
        for (std::size_t i = 1; i < bits.size(); ++i)
            bits[i] = static_cast<unsigned char>(bits[i / 2] + (i & 1));
        return bits;
    }();
    return kBitsOfByte[mask & 0xFF] + kBitsOfByte[(mask >> 8) & 0xFF];
}

}  // namespace zerlith::edit_box
