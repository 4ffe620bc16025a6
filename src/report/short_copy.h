#pragma once
// Copies and comparisons of the few bytes a report value or label holds, without a call:
// memcpy's and memcmp's call and setup cost more than a dozen bytes, and a history's texts
// are copied and its labels compared one by one. Sizes of 4 to 16 bytes are two fixed-size
// pieces that overlap; larger ones go to memcpy and memcmp.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zerlith {

// Copies `bytes` to `out`; returns where the copy ends.
inline char* copy_short(std::string_view bytes, char* out) {
    const char* from = bytes.data();
    const std::size_t size = bytes.size();
    if (size >= 8 && size <= 16) {
        std::memcpy(out, from, 8);
        std::memcpy(out + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(out, from, 4);
        std::memcpy(out + size - 4, from + size - 4, 4);
    } else if (size > 16) {
        std::memcpy(out, from, size);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            out[i] = from[i];
    }
    return out + size;
}

namespace short_bytes {

inline std::uint64_t load8(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}
inline std::uint32_t load4(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

}  // namespace short_bytes

// Whether the `expected.size()` bytes at `at` are `expected`'s.
inline bool same_bytes(const char* at, std::string_view expected) {
    using short_bytes::load4;
    using short_bytes::load8;
    const char* want = expected.data();
    const std::size_t size = expected.size();
    if (size >= 8 && size <= 16)
        return load8(at) == load8(want) && load8(at + size - 8) == load8(want + size - 8);
    if (size >= 4 && size < 8)
        return load4(at) == load4(want) && load4(at + size - 4) == load4(want + size - 4);
    if (size > 16)
        return std::memcmp(at, want, size) == 0;
    for (std::size_t i = 0; i < size; ++i)
        if (at[i] != want[i])
            return false;
    return true;
}

}  // namespace zerlith
