/*
 * Registers the box's window class once, creates a box window and ties a heap GbkEditBox to it
 * through GWLP_USERDATA, then swaps in its own window procedure. That procedure hands every
 * message to the box's handler and deletes the box at WM_NCDESTROY. The remaining methods are the
 * toolkit's half of the shared editor. Typed text goes through screen_to_gbk_strict before it
 * reaches the selection. Changes reach the parent as WM_COMMAND, and the clipboard goes through
 * clipboard.h.
 */
#include "shell/win32/gbk_edit_box.h"

#include <algorithm>
#include <optional>
#include <string>

#include "shell/win32/clipboard.h"
#include "shell/win32/screen_text.h"

namespace zerlith {

namespace {

void register_class() {
    // The static initialiser runs the registration once per process; a failed registration is
    // remembered as false and not tried again.
    static const bool registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        // DefWindowProcW serves the messages sent during CreateWindowExW, before create attaches a
        // box and swaps in procedure.
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        // No background brush: WM_ERASEBKGND is answered without erasing, and paint covers the
        // whole client area from its buffer.
        window_class.hbrBackground = nullptr;
        window_class.lpszClassName = kGbkEditClassName;
        return RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
}

}  // namespace

HWND GbkEditBox::create(HWND parent, int id, int x, int y, int width, int height) {
    register_class();
    HWND window =
        CreateWindowExW(WS_EX_CLIENTEDGE, kGbkEditClassName, L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS, x, y,
                        width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
        return nullptr;
    // The box lives on the heap and belongs to the window; procedure deletes it at WM_NCDESTROY.
    auto* box = new GbkEditBox(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    // The pointer is stored before the procedure is swapped in, so procedure finds the box from
    // the first message it sees.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GbkEditBox::procedure));
    // The scroll bar gets its range from the empty layout now, without waiting for the first
    // change or resize.
    box->sync_scroll_bar();
    return window;
}

GbkEditBox* GbkEditBox::of(HWND window) {
    wchar_t name[32] = {};
    // The class name is checked first, so GWLP_USERDATA is read as a box pointer only on this
    // class's windows.
    if (window == nullptr || GetClassNameW(window, name, 32) == 0 ||
        std::wstring_view(name) != kGbkEditClassName)
        return nullptr;
    return reinterpret_cast<GbkEditBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// As the system's edit box: an undo selects the bytes it puts back, and typing over a
// selection, a paste and a delete each stand alone in the undo.
GbkEditBox::GbkEditBox(HWND window)
    : edit_box::Editor(
          {.undo_selects_what_it_puts_back = true, .typing_runs_start_at_a_bare_caret = true}),
      window_(window),
      font_(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
      widths_(window, font_),
      layout_(document_, widths_, text_width()) {
    // The line height is measured once from the stock GUI font, which WM_SETFONT never replaces.
    // It is kept at least 1 because visible_rows and position_at divide by it.
    HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    line_height_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
}

LRESULT CALLBACK GbkEditBox::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // This is null until create stores the box and again after WM_NCDESTROY; those messages go to
    // DefWindowProcW.
    auto* box = reinterpret_cast<GbkEditBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (box == nullptr)
        return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        // The pointer is cleared before the delete, so any later message falls to DefWindowProcW
        // instead of a deleted box.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete box;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return box->handle(message, wparam, lparam);
}

// The toolkit's side of the shared bookkeeping.

void GbkEditBox::type_characters(const std::wstring& typed) {
    bool refused = false;
    const Text bytes = screen_to_gbk_strict(typed, refused);
    // A refusal leaves the document untouched: the whole typed string is dropped, not only the
    // characters that failed.
    if (refused) {
        MessageBeep(MB_OK);
        return;
    }
    replace_selection(bytes, true);
}

void GbkEditBox::redraw() {
    InvalidateRect(window_, nullptr, FALSE);
}

void GbkEditBox::put_on_clipboard(const Text& text) const {
    set_clipboard_text(window_, text);
}

std::optional<Text> GbkEditBox::text_on_clipboard() {
    return clipboard_text(window_);
}

void GbkEditBox::notify(WORD code) {
    // The id is cut to a WORD to fit the low half of WPARAM, the high half carries the code, and
    // lParam is the box's window, as WM_COMMAND from a control has it.
    const auto id = static_cast<WORD>(GetDlgCtrlID(window_));
    SendMessageW(GetParent(window_), WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(window_));
}

}  // namespace zerlith
