#pragma once
// Copies of the few bytes a report value holds, without a call: memcpy's call and setup cost
// more than copying a dozen bytes, and a history's texts are copied field by field. Sizes of
// 4 to 16 bytes are two fixed-size copies that overlap; larger ones go to memcpy.

#include <cstddef>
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

}  // namespace zerlith
