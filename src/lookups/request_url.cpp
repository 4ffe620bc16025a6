#include "lookups/request_url.h"

#include <algorithm>

namespace zerlith {

namespace {

bool is_control_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string_view without_fragment(std::string_view url) {
    return url.substr(0, url.find('#'));
}

bool fits_a_request_line(std::string_view bytes) {
    return std::none_of(bytes.begin(), bytes.end(), is_control_byte);
}

Text with_blanks_encoded(std::string_view bytes) {
    Text wire;
    wire.reserve(bytes.size());
    for (const char c : bytes) {
        if (c == ' ') {
            wire.append("%20");
        } else {
            wire.push_back(c);
        }
    }
    return wire;
}

}  // namespace zerlith
