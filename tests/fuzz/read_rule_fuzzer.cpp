// The read rule of the data files (shell/read_rule.h) over any bytes a file may hold.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "shell/data_files/read_rule.h"

namespace {

// The rule read plainly, one character after the other from the start of the file.
std::size_t end_walking_every_character(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] == '\0' || bytes[at] == '\x1a')
            return at;
        if (!zerlith::is_gbk_lead_byte(bytes[at])) {
            ++at;
        } else if (at + 1 == bytes.size()) {
            return bytes.size();  // a lead byte as the last byte is kept
        } else if (bytes[at + 1] == '\0') {
            return at;  // dropped with the zero after it
        } else {
            at += 2;
        }
    }
    return bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = zerlith::fuzz::as_bytes(data, size);
    const std::size_t end = zerlith::read_rule_end(bytes);
    const zerlith::Text text = zerlith::text_under_read_rule(bytes);

    ZERLITH_FUZZ_CHECK(end <= bytes.size());
    ZERLITH_FUZZ_CHECK(text.size() == end);
    ZERLITH_FUZZ_CHECK(bytes.substr(0, end) == text);  // a prefix of the file
    ZERLITH_FUZZ_CHECK(end == end_walking_every_character(bytes));

    // The text holds no zero at all, and 0x1A only as the second byte of a character.
    for (std::size_t at = 0; at < text.size();) {
        ZERLITH_FUZZ_CHECK(text[at] != '\0' && text[at] != '\x1a');
        if (zerlith::is_gbk_lead_byte(text[at]) && at + 1 < text.size()) {
            ZERLITH_FUZZ_CHECK(text[at + 1] != '\0');
            at += 2;
        } else {
            ++at;
        }
    }
    return 0;
}
