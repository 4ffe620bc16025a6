// The batch run's pause from the delay setting's text (runs/delay_setting.h), any bytes.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "fuzz_check.h"
#include "runs/delay_setting.h"

namespace {

using zerlith::Text;

// The full-width ASCII forms (A3A1..A3FE) and the full-width blank (A1A1) as ASCII; other
// characters as they are.
Text full_width_forms_as_ascii(const Text& text) {
    Text out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80 || at + 1 == text.size()) {
            out += text[at++];
            continue;
        }
        const auto trail = static_cast<unsigned char>(text[at + 1]);
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
            out += static_cast<char>(trail - 0x80);
        else if (lead == 0xA1 && trail == 0xA1)
            out += ' ';
        else
            out += text.substr(at, 2);
        at += 2;
    }
    return out;
}

// C's own reading of the number (strtoll in the "C" locale, as atol reads it), clamped to
// the 32-bit range.
std::int64_t as_c_reads_it(const Text& ascii) {
    errno = 0;
    const long long value = std::strtoll(ascii.c_str(), nullptr, 10);
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    return value < kMin ? kMin : value > kMax ? kMax : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text setting(zerlith::fuzz::as_bytes(data, size));
    const std::int64_t ms = zerlith::delay_milliseconds(setting);
    ZERLITH_FUZZ_CHECK(ms >= std::numeric_limits<std::int32_t>::min());
    ZERLITH_FUZZ_CHECK(ms <= std::numeric_limits<std::int32_t>::max());
    ZERLITH_FUZZ_CHECK(ms == as_c_reads_it(full_width_forms_as_ascii(setting)));
    return 0;
}
