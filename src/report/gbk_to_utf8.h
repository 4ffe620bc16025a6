#pragma once
// GBK text to UTF-8 for the files a person opens, by a table of every GBK character made once
// from iconv's GBK: a history's values are converted several times (the table, the page), and
// a call of iconv for each would cost more than the whole rest of the export. Bytes that are
// not GBK become U+FFFD, one for each byte that starts no character, and are counted.

#include <cstddef>
#include <string>
#include <string_view>

namespace zerlith {

class GbkToUtf8 {
  public:
    GbkToUtf8();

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
    const char16_t* table_;  // by lead byte * 256 + second byte; a lead byte alone at * 256 + 0
    std::size_t replaced_ = 0;
};

}  // namespace zerlith
