/*
 * Registers a bare window class in the running module, with DefWindowProcW as its procedure. A
 * false result means RegisterClassExW failed, for example because the name is already registered.
 */
#include "shell/win32/window_class.h"

namespace zerlith {

bool register_window_class(const wchar_t* name, HCURSOR cursor, HBRUSH background) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = cursor;
    window_class.hbrBackground = background;
    window_class.lpszClassName = name;
    return RegisterClassExW(&window_class) != 0;
}

}  // namespace zerlith
