/*
 * Converts between GBK bytes and the UTF-16 text the window shows, always in two calls: the first
 * asks Windows for the needed length, the second converts into a buffer of exactly that size.
 * screen_to_gbk first turns each character beyond the Basic Multilingual Plane into a single '?'
 * and lets '?' stand in for anything else without a GBK form. screen_to_gbk_strict gives nothing
 * back, and sets its flag, once any character would need a default.
 */
#include "shell/win32/screen_text.h"

#include <windows.h>

#include <algorithm>

namespace zerlith {

namespace {

constexpr UINT kGbkCodePage = 936;

bool is_surrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// No character beyond the Basic Multilingual Plane has a GBK form; each becomes one '?' here,
// where the conversion would give one for each of its two UTF-16 units.
std::wstring one_unit_a_character(const std::wstring& text) {
    std::wstring units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        if (!is_surrogate(unit)) {
            units += unit;
            continue;
        }
        units += L'?';
        // Only a high unit followed by a low one counts as a pair and swallows the next unit; a
        // lone low unit, or a high unit at the end, still gives its own '?'. Example: D83D DE00
        // 0041 becomes "?A".
        const bool pair =
            unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
    }
    return units;
}

}  // namespace

std::wstring gbk_to_screen(const Text& text) {
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(kGbkCodePage, 0, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    std::wstring screen(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(kGbkCodePage, 0, text.data(), static_cast<int>(text.size()), screen.data(),
                        length);
    return screen;
}

Text screen_to_gbk(const std::wstring& screen) {
    if (screen.empty())
        return {};
    std::wstring replaced;
    if (std::any_of(screen.begin(), screen.end(), is_surrogate))
        replaced = one_unit_a_character(screen);
    // `replaced` stays empty when no surrogate was found, so the original is converted unchanged;
    // a non-empty input never gives an empty replacement.
    const std::wstring& text = replaced.empty() ? screen : replaced;
    const int length = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
    Text bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(),
                        static_cast<int>(text.size()), bytes.data(), length, "?", nullptr);
    return bytes;
}

Text screen_to_gbk_strict(const std::wstring& text, bool& refused) {
    refused = false;
    if (text.empty())
        return {};
    BOOL defaulted = FALSE;
    const int length =
        WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(),
                            static_cast<int>(text.size()), nullptr, 0, nullptr, &defaulted);
    Text bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(),
                        static_cast<int>(text.size()), bytes.data(), length, nullptr, &defaulted);
    // `defaulted` is set when some character had to take the default; a zero length also counts as
    // refusal, so only a full conversion is returned.
    if (defaulted || length <= 0) {
        refused = true;
        return {};
    }
    return bytes;
}

}  // namespace zerlith
