/*
 * Makes 宋体 fonts with the GB2312 character set, sized by character height in pixels, or in points
 * converted through the screen's vertical dots per inch.
 */
#include "shell/win32/fonts.h"

#include <cwchar>

namespace zerlith {

namespace {

constexpr int kPointsPerInch = 72;

}  // namespace

HFONT song_font(int pixels, bool underline) {
    LOGFONTW font{};
    font.lfHeight = -pixels;  // negative: the character height, not the cell height
    font.lfWeight = FW_NORMAL;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = GB2312_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    std::wcscpy(font.lfFaceName, L"宋体");
    return CreateFontIndirectW(&font);
}

HFONT song_font_points(int points, bool underline) {
    HDC screen = GetDC(nullptr);
    // MulDiv rounds the result. Example: 9 points at 96 dpi gives 9 × 96 / 72 = 12 pixels.
    const int pixels = MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), kPointsPerInch);
    ReleaseDC(nullptr, screen);
    return song_font(pixels, underline);
}

}  // namespace zerlith
