/*
 * Reads two response-head values as plain text: a Content-Length trimmed of blanks and parsed as a
 * decimal that must fit a size_t, and whether a Transfer-Encoding contains "chunked" in any case.
 */
#include "lookups/head_values.h"

#include <algorithm>

namespace zerlith {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

char in_lower_case(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<std::size_t> announced_content_length(std::string_view value) {
    while (!value.empty() && is_blank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && is_blank(value.back()))
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt;
    std::size_t n = 0;
    for (const char c : value) {
        // Either builtin reports overflow, so one past size_t's maximum yields nothing instead of
        // wrapping; "+5" and "-1" fail the digit test.
        if (c < '0' || c > '9' || __builtin_mul_overflow(n, std::size_t{10}, &n) ||
            __builtin_add_overflow(n, static_cast<std::size_t>(c - '0'), &n)) {
            return std::nullopt;
        }
    }
    return n;
}

bool names_chunked(std::string_view value) {
    constexpr std::string_view kChunked = "chunked";
    // Only the value is lowered, since kChunked is already lower case: "gzip, Chunked" matches.
    return std::search(value.begin(), value.end(), kChunked.begin(), kChunked.end(),
                       [](char x, char y) { return in_lower_case(x) == y; }) != value.end();
}

}  // namespace zerlith
