#pragma once
// The clipboard as plain text in the ANSI code page (CF_TEXT), which is GBK.

#include <optional>

#include "lookups/text.h"

namespace zerlith {

// Opens the clipboard with no owner window; stores the text up to its first zero byte.
// False, with the clipboard as it was, when it cannot be opened; false, with it emptied,
// when the memory cannot be had.
bool set_clipboard_text(const Text& text);

// The clipboard's plain text as the system gives it in the ANSI code page; nullopt when the
// clipboard holds no text or cannot be opened.
std::optional<Text> clipboard_text();

}  // namespace zerlith
