#include "shell/win32/screen_text.h"

#include <windows.h>

namespace zerlith {

namespace {

constexpr UINT kGbkCodePage = 936;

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

Text screen_to_gbk(const std::wstring& text) {
    if (text.empty())
        return {};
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
    if (defaulted || length <= 0) {
        refused = true;
        return {};
    }
    return bytes;
}

}  // namespace zerlith
