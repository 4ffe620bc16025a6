#pragma once
// How the bytes of a data file become a text.

#include <string_view>

#include "lookups/text.h"

namespace zerlith {

// The bytes up to the first 0x00 or 0x1A (the end-of-file mark) that starts a character.
// A byte of 0x80 or more starts a double-byte character together with the byte after it,
// so a second byte never ends the text; a lead byte followed by 0x00 is dropped with the
// rest. A lead byte that is the very last byte of the file is kept, so that the file's
// bytes come back as they were written.
Text text_under_read_rule(std::string_view bytes);

// Where that text ends: the number of bytes of `bytes` it keeps.
std::size_t read_rule_end(std::string_view bytes);

}  // namespace zerlith
