/*
 * Carries out each view operation on the Win32 controls once the base class has handed it to the
 * user-interface thread. The control is looked up in the registry; a GbkEditBox takes GBK text
 * directly, and any other window is read or written as UTF-16 window text converted at the GBK
 * boundary. Clipboard and tooltip requests go to helpers, with the main window and the balloon
 * tooltip.
 */
#include "shell/win32/win32_view_operations.h"

#include <windows.h>

#include <string>
#include <utility>

#include "shell/view/web_browser.h"
#include "shell/win32/balloon_tooltip.h"
#include "shell/win32/clipboard.h"
#include "shell/win32/control_registry.h"
#include "shell/win32/gbk_edit_box.h"
#include "shell/win32/message_box.h"
#include "shell/win32/screen_text.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {

namespace {

std::wstring window_text(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // The buffer leaves room for the terminating null. GetWindowTextW reports how many units it
    // copied, which can be fewer than the length asked for just before, so the string is cut to
    // that count, or to empty when nothing was copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace

Win32ViewOperations::Win32ViewOperations(UiThread& ui, HWND window, const ControlRegistry& controls,
                                         BalloonTooltip& tips)
    : HandedOverViewOperations(ui, win32_message_box_screen(), &zerlith::open_web_page),
      window_(window),
      controls_(controls),
      tips_(tips) {}

Text Win32ViewOperations::read_text_here(Control control) {
    HWND window = controls_.find(control);
    if (const GbkEditBox* box = GbkEditBox::of(window))
        return box->text();
    // A control missing from the registry reads as empty text.
    if (window == nullptr)
        return {};
    // The single-line boxes and the edit field of 延时组合框.
    return screen_to_gbk(window_text(window));
}

void Win32ViewOperations::set_text_here(Control control, Text text) {
    HWND window = controls_.find(control);
    if (GbkEditBox* box = GbkEditBox::of(window)) {
        box->set_text(std::move(text));
        return;
    }
    if (window == nullptr)
        return;
    // An EDIT reports EN_CHANGE for every WM_SETTEXT; a combo box's field raises no pick.
    SetWindowTextW(window, gbk_to_screen(text.c_str()).c_str());
}

void Win32ViewOperations::append_here(Control box, const Text& text) {
    HWND window = controls_.find(box);
    if (GbkEditBox* multi_line = GbkEditBox::of(window)) {
        multi_line->append(text);
        return;
    }
    if (window == nullptr)
        return;
    // Placing an empty selection at the end and then replacing it adds the text after what is
    // already there, without rewriting the rest as WM_SETTEXT would.
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(window));
    SendMessageW(window, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(window, EM_REPLACESEL, FALSE,
                 reinterpret_cast<LPARAM>(gbk_to_screen(text.c_str()).c_str()));
}

bool Win32ViewOperations::set_clipboard_text_here(const Text& text) {
    return zerlith::set_clipboard_text(window_, text);
}

bool Win32ViewOperations::add_tooltip_here(Control control, const Text& tip, int icon) {
    return tips_.add_tip(controls_.find(control), tip, icon);
}

}  // namespace zerlith
