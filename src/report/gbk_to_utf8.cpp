#include "report/gbk_to_utf8.h"

#include <array>
#include <memory>
#include <vector>

#include "lookups/iconv_descriptor.h"

namespace zerlith {

namespace {

constexpr std::size_t kTableSize = 256 * 256;
constexpr char16_t kNoCharacter = 0;  // U+0000 is no GBK character's form
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The code point of one UTF-8 character of the BMP (iconv's GBK maps into it); 0 for none.
char16_t decode_utf8(std::string_view utf8) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    if (utf8.size() == 1 && byte(0) < 0x80)
        return byte(0);
    if (utf8.size() == 2)
        return static_cast<char16_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
    if (utf8.size() == 3)
        return static_cast<char16_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                     (byte(2) & 0x3F));
    return kNoCharacter;
}

// Every double-byte code (and every byte of 0x80 or more alone) converted by iconv in one
// text, each followed by a line end to tell them apart; a code iconv refuses is skipped.
std::unique_ptr<char16_t[]> build_table() {
    auto table = std::make_unique<char16_t[]>(kTableSize);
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
        table[code] = decode_utf8(std::string_view(out, sizeof out - out_left));
    }
    return table;
}

const char16_t* shared_table() {
    static const std::unique_ptr<char16_t[]> table = build_table();
    return table.get();
}

void append_code_point(char16_t code, std::string& out) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

GbkToUtf8::GbkToUtf8() : table_(shared_table()) {}

void GbkToUtf8::append(std::string_view gbk, std::string& out) {
    std::size_t at = 0;
    while (at < gbk.size()) {
        // Runs of ASCII, most of a history's values, go over whole.
        std::size_t ascii_end = at;
        while (ascii_end < gbk.size() && static_cast<unsigned char>(gbk[ascii_end]) < 0x80)
            ++ascii_end;
        out.append(gbk.substr(at, ascii_end - at));
        at = ascii_end;
        if (at == gbk.size())
            break;
        const unsigned lead = static_cast<unsigned char>(gbk[at]);
        if (at + 1 < gbk.size()) {
            const char16_t pair = table_[(lead << 8) | static_cast<unsigned char>(gbk[at + 1])];
            if (pair != kNoCharacter) {
                append_code_point(pair, out);
                at += 2;
                continue;
            }
        }
        const char16_t alone = table_[lead << 8];
        if (alone != kNoCharacter) {
            append_code_point(alone, out);
        } else {
            out.append(kReplacement);
            ++replaced_;
        }
        ++at;
    }
}

}  // namespace zerlith
