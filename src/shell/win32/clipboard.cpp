#include "shell/win32/clipboard.h"

#include <windows.h>

#include <cstring>

namespace zerlith {

bool set_clipboard_text(const Text& text) {
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const std::size_t length = std::strlen(text.c_str());
    bool stored = false;
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length + 1)) {
        if (void* bytes = GlobalLock(memory)) {
            std::memcpy(bytes, text.c_str(), length + 1);
            GlobalUnlock(memory);
            stored = SetClipboardData(CF_TEXT, memory) != nullptr;
        }
        if (!stored)
            GlobalFree(memory);
    }
    CloseClipboard();
    return stored;
}

std::optional<Text> clipboard_text() {
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<Text> text;
    if (HANDLE memory = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(memory))) {
            text = Text(bytes, strnlen(bytes, GlobalSize(memory)));
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace zerlith
