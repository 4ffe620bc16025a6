#include "report/gbk_to_utf8.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "lookups/iconv_descriptor.h"

namespace zerlith {

namespace {

constexpr std::size_t kTableSize = 256 * 256;
constexpr std::uint32_t kNoCharacter = 0;  // a character has at least one byte
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One character's UTF-8 bytes from the lowest byte up, their count in the top byte; 0 for
// none (iconv's GBK maps into the Basic Multilingual Plane: at most three bytes).
std::uint32_t packed(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > 3)
        return kNoCharacter;
    std::uint32_t bytes = static_cast<std::uint32_t>(utf8.size()) << 24;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        bytes |= std::uint32_t{static_cast<unsigned char>(utf8[i])} << (8 * i);
    return bytes;
}

// Every double-byte code (and every byte of 0x80 or more alone) converted by iconv in one
// text, each followed by a line end to tell them apart; a code iconv refuses is skipped.
std::unique_ptr<std::uint32_t[]> build_table() {
    auto table = std::make_unique<std::uint32_t[]>(kTableSize);
    IconvDescriptor descriptor("UTF-8", "GBK");
    if (!descriptor.valid())
        return table;
    std::vector<unsigned> codes;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        codes.push_back(lead << 8);
        for (unsigned second = 0x40; second <= 0xFE; ++second)
            codes.push_back((lead << 8) | second);
    }
    for (const unsigned code : codes) {
        char in[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), '\n'};
        const std::size_t in_size = (code & 0xFF) == 0 ? 1 : 2;
        char out[8] = {};
        char* in_ptr = in;
        std::size_t in_left = in_size;
        char* out_ptr = out;
        std::size_t out_left = sizeof out;
        descriptor.reset();
        if (descriptor.convert(&in_ptr, &in_left, &out_ptr, &out_left) ==
            static_cast<std::size_t>(-1))
            continue;
        table[code] = packed(std::string_view(out, sizeof out - out_left));
    }
    return table;
}

const std::uint32_t* shared_table() {
    static const std::unique_ptr<std::uint32_t[]> table = build_table();
    return table.get();
}

char* write_packed(std::uint32_t packed, char* out) {
    const std::uint32_t count = packed >> 24;
    out[0] = static_cast<char>(packed & 0xFF);
    out[1] = static_cast<char>((packed >> 8) & 0xFF);
    out[2] = static_cast<char>((packed >> 16) & 0xFF);
    return out + count;
}

}  // namespace

GbkToUtf8::GbkToUtf8() : table_(shared_table()) {}

char* GbkToUtf8::write_wide(const char*& at, const char* end, char* out) {
    const unsigned lead = static_cast<unsigned char>(*at);
    if (at + 1 < end) {
        const std::uint32_t pair = table_[(lead << 8) | static_cast<unsigned char>(at[1])];
        if (pair != kNoCharacter) {
            at += 2;
            return write_packed(pair, out);
        }
    }
    ++at;
    const std::uint32_t alone = table_[lead << 8];
    if (alone != kNoCharacter)
        return write_packed(alone, out);
    ++replaced_;
    return std::copy(kReplacement.begin(), kReplacement.end(), out);
}

void GbkToUtf8::append(std::string_view gbk, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + gbk.size() * kMostBytesPerByte);
    char* const end = write(gbk, out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace zerlith
