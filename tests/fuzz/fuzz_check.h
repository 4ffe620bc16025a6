#pragma once
// What every fuzzer checks with: a property that does not hold names itself on stderr and
// ends the process with a trap, which libFuzzer reports as a crash and saves the input for.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#define ZERLITH_FUZZ_CHECK(condition)                                                             \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            __builtin_trap();                                                                     \
        }                                                                                         \
    } while (false)

namespace zerlith::fuzz {

inline std::string_view as_bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zerlith::fuzz
