#pragma once
// Paths on Windows. The program finds its folder and opens its data files with the wide
// calls, so that a folder is found and used whatever characters its name holds, under any
// ANSI code page. A path travels through the shared code as a Text holding its UTF-8 form:
// a backslash byte is then always a backslash (no byte of a longer character is 0x5C), and
// Linux paths are file-system bytes the same way. The files' contents stay GBK bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "lookups/text.h"

namespace zerlith {

// The wide form of a path held as UTF-8; empty for an empty path or bytes that are no UTF-8.
std::wstring wide_path(const Text& path);

// The UTF-8 form of a wide path, as the program holds it.
Text path_text(std::wstring_view wide);

// The path as a wide call takes it: unchanged while it fits into MAX_PATH, else the full
// path with the "\\?\" prefix ("\\?\UNC\" for a share), which the wide calls take up to
// 32,767 characters long. Empty when the full path cannot be had.
std::wstring path_for_wide_calls(const std::wstring& path);

// How many bytes the folder holds in GBK, the code page the data paths' length rule counts
// in, whatever the system's ANSI code page: one for an ASCII character and for the euro
// sign, two for any other character (a character outside the BMP, two UTF-16 units, counts
// four, as in GB18030).
std::size_t gbk_length_of(std::wstring_view folder);

}  // namespace zerlith
