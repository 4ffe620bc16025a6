#pragma once
// What of a URL goes into a request line, and in what form.

#include <cstddef>
#include <string_view>

#include "lookups/text.h"

namespace zerlith {

// The length of the scheme a URL or reference begins with ("http" of "http://h/"): a letter,
// then letters, digits, "+", "-" or ".", up to a ":". 0 when it begins with none.
std::size_t scheme_length(std::string_view url);

// The part of a URL that a request is made of: everything before its first "#".
std::string_view without_fragment(std::string_view url);

// Whether the bytes can go on one well-formed request line: no CR, LF, tab, zero or any
// other control byte (a domain list with LF line ends brings such bytes). A blank can, as
// with_blanks_encoded writes it.
bool fits_a_request_line(std::string_view bytes);

// The bytes as they go on the wire: a blank as %20, the only form a request line can carry
// it in, and every other byte as it is, GBK bytes included. The blank is the one mend of the
// URL a lookup builds: the Windows client sent it raw, which splits the request line.
Text with_blanks_encoded(std::string_view bytes);

}  // namespace zerlith
