// Prints, one a line in UTF-8, the texts of the message boxes on the desktop: the visible
// dialog windows (class #32770) that another window owns, with their caption first. A test
// reads with it what a program says in a message box, as a user sees it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void print_line(const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK print_control(HWND control, LPARAM) {
    print_line(text_of(control));
    return TRUE;
}

BOOL CALLBACK print_message_box(HWND window, LPARAM) {
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    if (IsWindowVisible(window) && std::wstring_view(class_name) == L"#32770" &&
        GetWindow(window, GW_OWNER) != nullptr) {
        print_line(text_of(window));
        EnumChildWindows(window, print_control, 0);
    }
    return TRUE;
}

}  // namespace

int main() {
    EnumWindows(print_message_box, 0);
    return 0;
}
