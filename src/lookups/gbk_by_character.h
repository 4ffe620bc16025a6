#pragma once
// UTF-8 to GBK a character at a time, each character's GBK bytes asked of iconv once per
// process: a page's conversion through iconv cost as much as its fetch.

#include <optional>
#include <string_view>

#include "lookups/text.h"

namespace zerlith {

// The GBK bytes of well-formed UTF-8 (RFC 3629), each character's as iconv converts that
// character alone. GBK has no shift states and a well-formed text splits into its characters
// wherever it is read from, so these are the bytes iconv gives for the whole text. Nothing
// when the text is not well-formed or a character does not convert alone to one to three
// bytes: such a text is iconv's to judge whole.
std::optional<ByteSet> utf8_to_gbk_by_character(std::string_view utf8);

}  // namespace zerlith
