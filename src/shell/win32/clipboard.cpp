#include "shell/win32/clipboard.h"

#include <cstring>
#include <string>

#include "shell/win32/screen_text.h"

namespace zerlith {

namespace {

// A movable block holding `size` bytes from `bytes`; nullptr when the memory cannot be had.
HGLOBAL global_copy(const void* bytes, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr)
        return nullptr;
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory);
    return memory;
}

// Opened with the window as owner: after OpenClipboard(NULL) EmptyClipboard leaves the
// clipboard without owner, and then SetClipboardData fails on Windows.
bool open_clipboard(HWND window) {
    HWND owner = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    return OpenClipboard(owner != nullptr ? owner : window) != FALSE;
}

}  // namespace

bool set_clipboard_text(HWND window, const Text& text) {
    if (!open_clipboard(window))
        return false;
    EmptyClipboard();
    const std::size_t length = std::strlen(text.c_str());
    const std::wstring unicode = gbk_to_screen(Text(text.c_str(), length));
    const LCID locale = kGbkTextLocale;
    struct Format {
        UINT format;
        HGLOBAL memory;
    };
    Format formats[] = {
        {CF_TEXT, global_copy(text.c_str(), length + 1)},
        {CF_UNICODETEXT, global_copy(unicode.c_str(), (unicode.size() + 1) * sizeof(wchar_t))},
        {CF_LOCALE, global_copy(&locale, sizeof locale)},
    };
    bool all_made = true;
    for (const Format& each : formats)
        all_made = all_made && each.memory != nullptr;
    bool stored = all_made;
    for (Format& each : formats) {
        // The clipboard owns what it takes; what it does not take stays ours to free.
        if (all_made && SetClipboardData(each.format, each.memory) != nullptr)
            continue;
        stored = false;
        if (each.memory != nullptr)
            GlobalFree(each.memory);
    }
    CloseClipboard();
    return stored;
}

std::optional<Text> clipboard_text(HWND window) {
    if (!open_clipboard(window))
        return std::nullopt;
    std::optional<Text> text;
    // The system makes the Unicode form of any text another program put there.
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(memory))) {
            const std::size_t limit = GlobalSize(memory) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < limit && chars[length] != L'\0')
                ++length;
            text = screen_to_gbk(std::wstring(chars, length));
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace zerlith
