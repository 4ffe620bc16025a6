#pragma once
// pr按钮 and 多行按钮: ordinary push buttons, caption centred and wrapped, that are never the
// default button. The dialog keys of the window's message loop make a push button that takes
// the focus the default one (BM_SETSTYLE with BS_DEFPUSHBUTTON) and expect the window to say
// which one to give the style back to; the main window is no dialog, so the buttons refuse
// the default style themselves, whichever way the focus reaches them.

#include <windows.h>

#include "shell/model/window_model.h"

namespace zerlith {

HWND make_caption_button(const ControlModel& model, HWND parent, HFONT font);

}  // namespace zerlith
