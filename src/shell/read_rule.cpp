/*
 * Finds where a file's text ends: at the first NUL or 0x1A that does not follow a GBK lead byte.
 * Each lead byte is stepped over together with the byte after it.
 */
#include "shell/read_rule.h"

namespace zerlith {

namespace {

constexpr char kEndOfFileMark = 0x1A;

}  // namespace

Text text_under_read_rule(std::string_view bytes) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const char byte = bytes[end];
        if (!is_gbk_lead_byte(byte)) {
            if (byte == '\0' || byte == kEndOfFileMark)
                break;
            ++end;
        } else if (end + 1 == bytes.size()) {
            ++end;
        } else if (bytes[end + 1] == '\0') {
            // A lead byte followed by NUL is dropped together with it, so no half character
            // remains.
            break;
        } else {
            end += 2;
        }
    }
    return Text(bytes.substr(0, end));
}

}  // namespace zerlith
