#pragma once
// The values of a response head that both HTTP clients read the same way, whichever gives
// them the header's text (libcurl line by line, WinINet by query).

#include <cstddef>
#include <optional>
#include <string_view>

namespace zerlith {

// The body's length a Content-Length value announces: a decimal number, blanks (spaces,
// tabs) around it allowed. Nothing for any other value (empty, "-1", "12x", one past what a
// size can hold), which then announces no length at all.
std::optional<std::size_t> announced_content_length(std::string_view value);

// Whether a Transfer-Encoding value names "chunked", in any case, anywhere in it: the chunks
// then tell where the body ends, whatever length the head announces.
bool names_chunked(std::string_view value);

}  // namespace zerlith
