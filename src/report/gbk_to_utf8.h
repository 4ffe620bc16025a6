#pragma once
// GBK text to UTF-8 for the files a person opens, by a table of every GBK character made once
// from iconv's GBK, each held as its UTF-8 bytes: a history's values are converted several
// times (the table, the page), and a call of iconv for each would cost more than the whole
// rest of the export. Bytes that are not GBK become U+FFFD, one for each byte that starts no
// character, and are counted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerlith {

class GbkToUtf8 {
  public:
    // The most UTF-8 bytes that one GBK byte becomes: a byte that starts no character, U+FFFD.
    static constexpr std::size_t kMostBytesPerByte = 3;

    GbkToUtf8();

    // Writes the UTF-8 form of `gbk` at `out`, which has room for kMostBytesPerByte bytes for
    // each byte of it; returns where the written bytes end.
    char* write(std::string_view gbk, char* out) {
        const char* at = gbk.data();
        const char* const end = at + gbk.size();
        while (at < end) {
            if (static_cast<unsigned char>(*at) < 0x80)
                *out++ = *at++;  // ASCII, most of a history's values
            else
                out = write_wide(at, end, out);
        }
        return out;
    }
    // Writes the character that starts at `at`, a byte of 0x80 or more, and steps past it.
    char* write_wide(const char*& at, const char* end, char* out);

    // Appends the UTF-8 form of `gbk` to `out`.
    void append(std::string_view gbk, std::string& out);
    std::string convert(std::string_view gbk) {
        std::string out;
        append(gbk, out);
        return out;
    }

    // The bytes shown as U+FFFD so far.
    std::size_t replaced_bytes() const { return replaced_; }

  private:
    // By lead byte * 256 + second byte, a lead byte alone at * 256 + 0: the UTF-8 bytes from
    // the lowest byte up, their count in the top byte; 0 where there is no character.
    const std::uint32_t* table_;
    std::size_t replaced_ = 0;
};

}  // namespace zerlith
