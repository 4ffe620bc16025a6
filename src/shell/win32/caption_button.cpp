/*
 * Creates pr按钮 or 多行按钮 as a wrapped, centred push button and subclasses it so that any BM_SETSTYLE
 * asking for the default-button type is turned into the plain push type before the button handles
 * it. The subclass removes itself when the window is destroyed.
 */
#include "shell/win32/caption_button.h"

#include <commctrl.h>

#include "shell/model/window_texts.h"
#include "shell/win32/control_registry.h"
#include "shell/win32/screen_text.h"

namespace zerlith {

namespace {

constexpr UINT_PTR kNeverDefaultSubclass = 1;

LRESULT CALLBACK never_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR /*data*/) {
    switch (message) {
        // Only the type bits are swapped; any other bits in wparam pass through. Example:
        // BS_DEFPUSHBUTTON (1) becomes BS_PUSHBUTTON (0), and a request for the plain type passes
        // unchanged.
        case BM_SETSTYLE:
            // The type bits of a push button: BS_DEFPUSHBUTTON becomes BS_PUSHBUTTON.
            if ((wparam & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                wparam = (wparam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_PUSHBUTTON;
            break;
        // WM_NCDESTROY is the last message the window gets, so the subclass is removed here,
        // before the window is gone.
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, &never_default, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

HWND make_caption_button(const ControlModel& model, HWND parent, HFONT font) {
    const WindowTexts& texts = window_texts();
    // Every control other than pr按钮 gets the batch caption, so this one function also makes 多行按钮.
    const Text& caption = model.control == Control::pr按钮 ? texts.pr_button : texts.batch_button;
    HWND button =
        CreateWindowExW(0, WC_BUTTONW, gbk_to_screen(caption).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON |
                            BS_MULTILINE | BS_CENTER | BS_VCENTER,
                        model.place.x, model.place.y, model.place.width, model.place.height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id(model.control))),
                        GetModuleHandleW(nullptr), nullptr);
    if (button == nullptr)
        return nullptr;
    SetWindowSubclass(button, &never_default, kNeverDefaultSubclass, 0);
    // FALSE asks for no redraw now; the button is drawn with the font when it is first painted.
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

}  // namespace zerlith
