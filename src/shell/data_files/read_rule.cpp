#include "shell/data_files/read_rule.h"

#include <algorithm>
#include <cstring>

namespace zerlith {

namespace {

constexpr char kEndOfFileMark = 0x1A;

// The first 0x00 or 0x1A at or after `from`, wherever it stands; the size when none.
std::size_t next_mark(std::string_view bytes, std::size_t from) {
    const auto find = [&](char mark) {
        const void* at = std::memchr(bytes.data() + from, mark, bytes.size() - from);
        return at == nullptr
                   ? bytes.size()
                   : static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
    };
    return from >= bytes.size() ? bytes.size() : std::min(find('\0'), find(kEndOfFileMark));
}

}  // namespace

std::size_t read_rule_end(std::string_view bytes) {
    // Histories hold no marks as a rule: the characters are walked only up to a mark that
    // may end the text, never over the whole file.
    std::size_t mark = next_mark(bytes, 0);
    std::size_t at = 0;
    while (mark < bytes.size()) {
        while (at < mark) {
            if (!is_gbk_lead_byte(bytes[at])) {
                ++at;
            } else if (at + 1 == bytes.size()) {
                ++at;
            } else if (bytes[at + 1] == '\0') {
                return at;  // a lead byte before a zero goes with the rest
            } else {
                at += 2;
            }
        }
        if (at == mark)
            return at;
        mark = next_mark(bytes, at);  // the mark was a second byte
    }
    return bytes.size();
}

Text text_under_read_rule(std::string_view bytes) {
    return Text(bytes.substr(0, read_rule_end(bytes)));
}

}  // namespace zerlith
