#pragma once
// Text and byte sets: every text of the system is GBK bytes in a std::string.
//
// A Text never holds a zero byte: where bytes become a Text, the text ends before the first
// zero. A ByteSet is a counted sequence in which zero bytes are allowed (a fetched page).

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zerlith {

using Text = std::string;
using ByteSet = std::string;

// The bytes of the texts one after the other.
Text join(std::initializer_list<std::string_view> texts);

// The bytes of `bytes` up to, not including, its first zero byte.
Text bytes_to_text(std::string_view bytes);

// Removes every occurrence of `needle` from `text`, scanning GBK characters from the start:
// an occurrence never begins at the second byte of a double-byte character.
Text delete_all(std::string_view text, std::string_view needle);

// The room a text that grows (a report history) is given beyond `size` bytes each time its
// memory is made: an eighth of it, at least 64 KiB. Growing by doubling would need a new
// piece of twice the text beside the old one, which a 32-bit process may not have for a
// history of hundreds of MiB.
constexpr std::size_t room_to_grow(std::size_t size) {
    return std::max(size / 8, std::size_t{64} << 10);
}

// True for a byte that starts a GBK double-byte character (0x80 and above).
constexpr bool is_gbk_lead_byte(char byte) {
    return static_cast<unsigned char>(byte) >= 0x80;
}

}  // namespace zerlith
