#include "shell/data_files/read_rule.h"

#include <bit>

#include "lookups/byte_blocks.h"

namespace zerlith {

namespace {

constexpr char kEndOfFileMark = 0x1A;

// The first 0x00 or 0x1A at or after `from`, sixteen bytes at a time; the size when none.
// One walk for both marks: a history holds none as a rule, and on Windows the C library's
// memchr goes a byte at a time, so two of them cost twice a plain read of the file.
ZERLITH_SSE2 std::size_t next_mark_in_blocks(std::string_view bytes, std::size_t from) {
    std::size_t at = from;
    for (; bytes.size() - at >= kBlockBytes; at += kBlockBytes) {
        const unsigned marks = either_byte_in_block(bytes.data() + at, '\0', kEndOfFileMark);
        if (marks != 0)
            return at + static_cast<std::size_t>(std::countr_zero(marks));
    }
    return at;
}

std::size_t next_mark(std::string_view bytes, std::size_t from) {
    std::size_t at = from;
    if (can_scan_blocks() && at < bytes.size())
        at = next_mark_in_blocks(bytes, at);
    for (; at < bytes.size(); ++at) {
        if (bytes[at] == '\0' || bytes[at] == kEndOfFileMark)
            return at;
    }
    return bytes.size();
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
