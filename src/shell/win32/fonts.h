#pragma once
// The fonts the window names: 宋体 at a character height in pixels or at a point size.

#include <windows.h>

namespace zerlith {

// 宋体 with the character height `pixels` (the cell height less its internal leading).
HFONT song_font(int pixels, bool underline = false);

// 宋体 at `points` on the screen's resolution.
HFONT song_font_points(int points, bool underline = false);

}  // namespace zerlith
