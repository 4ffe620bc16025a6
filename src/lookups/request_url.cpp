/*
 * Checks and reshapes URL bytes for an HTTP request line: finds the scheme's length, cuts the
 * fragment, rejects control bytes and percent-encodes blanks.
 */
#include "lookups/request_url.h"

#include <algorithm>
#include <cctype>

namespace zerlith {

namespace {

bool is_control_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool is_scheme_byte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::size_t scheme_length(std::string_view url) {
    const auto end = std::find_if_not(url.begin(), url.end(), is_scheme_byte);
    if (end == url.begin() || end == url.end() || *end != ':' ||
        !std::isalpha(static_cast<unsigned char>(url.front()))) {
        return 0;
    }
    return static_cast<std::size_t>(end - url.begin());
}

std::string_view without_fragment(std::string_view url) {
    return url.substr(0, url.find('#'));
}

bool fits_a_request_line(std::string_view bytes) {
    return std::none_of(bytes.begin(), bytes.end(), is_control_byte);
}

Text with_blanks_encoded(std::string_view bytes) {
    Text wire;
    // Each blank adds two bytes beyond this reserve.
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
