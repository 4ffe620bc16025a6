#pragma once
// The one Unicode boundary of the Windows window: GBK bytes to the screen's UTF-16 and back,
// always in code page 936, whatever the system's ANSI code page is.

#include <string>

#include "lookups/text.h"

namespace zerlith {

// Bytes that make no GBK character are shown as the system's replacement.
std::wstring gbk_to_screen(const Text& text);

// A character without a GBK form becomes one '?'.
Text screen_to_gbk(const std::wstring& text);

// A character without a GBK form refuses the whole text: the result is empty and `refused`
// is set. Typed text is taken only whole.
Text screen_to_gbk_strict(const std::wstring& text, bool& refused);

}  // namespace zerlith
