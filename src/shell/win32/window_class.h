#pragma once
// The window classes of the program's own controls.

#include <windows.h>

namespace zerlith {

// Registers a class of this module under `name` whose windows take their own procedure when
// they are made (the class's is DefWindowProcW); true when it is registered. `cursor` and
// `background` may be nullptr.
bool register_window_class(const wchar_t* name, HCURSOR cursor = nullptr,
                           HBRUSH background = nullptr);

}  // namespace zerlith
