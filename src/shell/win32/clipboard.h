#pragma once
// The clipboard as text, whatever the system's ANSI code page: a copy puts the GBK bytes as
// CF_TEXT with the locale that reads them (CF_LOCALE, Chinese of the PRC) and their Unicode
// form as CF_UNICODETEXT, so that ANSI programs of a Chinese system and Unicode programs of
// any system take the right characters; a paste takes the Unicode form, each character
// without a GBK form becoming '?'.

#include <windows.h>

#include <optional>

#include "lookups/text.h"

namespace zerlith {

// Chinese (PRC), whose ANSI code page is GBK's 936.
inline constexpr LCID kGbkTextLocale = 0x0804;

// Opens the clipboard with the top-level window of `window` as its owner and stores the text
// up to its first zero byte. False, with the clipboard as it was, when it cannot be opened;
// false, with it emptied, when the memory cannot be had.
bool set_clipboard_text(HWND window, const Text& text);

// The clipboard's text in GBK; nullopt when the clipboard holds no text or cannot be opened.
std::optional<Text> clipboard_text(HWND window);

}  // namespace zerlith
