#include "lookups/gbk_by_character.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "lookups/iconv_descriptor.h"

namespace zerlith {

namespace {

// One character's GBK bytes, packed: their count in the top byte, the bytes below it, the
// first lowest. kNotAsked until iconv was asked; kNoForm when iconv gave an error, no bytes or
// more than three.
using PackedBytes = std::uint32_t;
constexpr PackedBytes kNotAsked = 0;
constexpr PackedBytes kNoForm = 0xFF000000;
constexpr std::size_t kMostPackedBytes = 3;

PackedBytes ask_iconv(std::string_view character) {
    thread_local IconvDescriptor descriptor{"GBK", "UTF-8"};
    if (!descriptor.valid())
        return kNoForm;
    descriptor.reset();
    char out[kMostPackedBytes];
    char* in_ptr = const_cast<char*>(character.data());
    std::size_t in_left = character.size();
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    if (descriptor.convert(&in_ptr, &in_left, &out_ptr, &out_left) ==
            static_cast<std::size_t>(-1) ||
        in_left != 0 || out_left == sizeof out)
        return kNoForm;
    const std::size_t count = sizeof out - out_left;
    PackedBytes packed = static_cast<PackedBytes>(count) << 24;
    for (std::size_t i = 0; i < count; ++i)
        packed |= static_cast<PackedBytes>(static_cast<unsigned char>(out[i])) << (8 * i);
    return packed;
}

// The Basic Multilingual Plane's characters as iconv converts them, filled as they are met and
// shared by every thread: a slot holds either kNotAsked or iconv's one answer, so a thread that
// reads a slot another is filling asks iconv itself and stores the same value.
std::array<std::atomic<PackedBytes>, 0x10000> bmp_characters;

PackedBytes gbk_of(std::uint32_t code_point, std::string_view character) {
    if (code_point >= bmp_characters.size())
        return ask_iconv(character);  // outside GBK's repertoire: not worth a slot
    std::atomic<PackedBytes>& slot = bmp_characters[code_point];
    PackedBytes packed = slot.load(std::memory_order_relaxed);
    if (packed == kNotAsked) {
        packed = ask_iconv(character);
        slot.store(packed, std::memory_order_relaxed);
    }
    return packed;
}

// True when iconv gives every ASCII byte back as it is: runs of ASCII are then copied whole.
bool ascii_stays() {
    for (std::uint32_t c = 0; c < 0x80; ++c) {
        const char byte = static_cast<char>(c);
        if (gbk_of(c, std::string_view(&byte, 1)) != ((PackedBytes{1} << 24) | c))
            return false;
    }
    return true;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The byte count of the well-formed character at `at`, and its code point; 0 when the bytes
// from `at` on do not start with one (RFC 3629: no overlong form, no surrogate, up to
// U+10FFFF).
std::size_t decode(const unsigned char* at, const unsigned char* end, std::uint32_t& code_point) {
    const unsigned char lead = *at;
    std::size_t count = 0;
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        code_point = lead & 0x0Fu;
        second_low = lead == 0xE0 ? 0xA0 : 0x80;
        second_high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        code_point = lead & 0x07u;
        second_low = lead == 0xF0 ? 0x90 : 0x80;
        second_high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - at) < count || at[1] < second_low || at[1] > second_high)
        return 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (!is_continuation(at[i]))
            return 0;
        code_point = (code_point << 6) | (at[i] & 0x3Fu);
    }
    return count;
}

// Copies the ASCII bytes from `at` on to `written`, eight at a time, and moves both past them.
// Eight bytes are stored where fewer are ASCII (the rest is written over next): `written`
// never runs ahead of `at`, so the room is there.
void copy_ascii_run(const unsigned char*& at, const unsigned char* end, char*& written) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (end - at >= 8) {
        std::uint64_t block = 0;
        std::memcpy(&block, at, sizeof block);
        std::memcpy(written, &block, sizeof block);
        const std::uint64_t high = block & kHighBits;
        const std::size_t ascii =
            high == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(high)) / 8;
        at += ascii;
        written += ascii;
        if (ascii < 8)
            return;
    }
    while (at < end && *at < 0x80)
        *written++ = static_cast<char>(*at++);
}

}  // namespace

std::optional<ByteSet> utf8_to_gbk_by_character(std::string_view utf8) {
    // The blocks are read lowest address first in the low byte.
    static const bool copy_ascii = std::endian::native == std::endian::little && ascii_stays();
    ByteSet out(utf8.size(), '\0');
    char* written = out.data();
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = at + utf8.size();
    while (at < end) {
        if (copy_ascii && *at < 0x80) {
            copy_ascii_run(at, end, written);
            continue;
        }
        std::uint32_t code_point = 0;
        const std::size_t count = decode(at, end, code_point);
        if (count == 0)
            return std::nullopt;
        const PackedBytes packed =
            gbk_of(code_point, std::string_view(reinterpret_cast<const char*>(at), count));
        const std::size_t gbk_count = packed >> 24;
        // No more bytes than the character's UTF-8 form: `out` then always has the room.
        if (packed == kNoForm || gbk_count > count)
            return std::nullopt;
        for (std::size_t i = 0; i < gbk_count; ++i)
            *written++ = static_cast<char>((packed >> (8 * i)) & 0xFF);
        at += count;
    }
    out.resize(static_cast<std::size_t>(written - out.data()));
    return out;
}

}  // namespace zerlith
