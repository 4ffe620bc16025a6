// The user's side of the Win32 edit box: keys, typed characters and the input method, the
// mouse, the caret's moves, the context menu, and the messages that bring them.
#include "shell/win32/gbk_edit_box.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "shell/edit_box/edit_box_gbk_chars.h"

namespace zerlith {

namespace {

using edit_box::decode_char;
using edit_box::next_char_boundary;
using edit_box::previous_char_boundary;

// GetKeyState reports the state as of the message being handled, not the live keyboard; its high
// bit is set while the key is down.
bool key_down(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// 0 blanks, 1 word characters (letters, digits, '_', any double-byte character), 2 others.
int word_class(char16_t code) {
    // U+3000, the ideographic space, counts as a blank like space and tab.
    if (code == u' ' || code == u'\t' || code == u'\u3000')
        return 0;
    // Every code from 0x80 up is a word character, so Chinese characters and adjoining Latin
    // letters or digits form one word.
    if (code >= 0x80 || (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'z') ||
        (code >= u'A' && code <= u'Z') || code == u'_')
        return 1;
    return 2;
}

}  // namespace

void GbkEditBox::move_vertically(int rows, bool keep_anchor) {
    // A negative preferred_x_ means no column is remembered. The first vertical move takes the
    // column from the caret, and later moves reuse it, so the caret keeps its column through
    // shorter rows.
    if (preferred_x_ < 0)
        preferred_x_ = layout_.x_of_position(document_.caret());
    const int keep_x = preferred_x_;
    const RowPos from = layout_.row_of_position(document_.caret());
    const RowPos to = rows > 0 ? layout_.rows_after(from, rows) : layout_.rows_before(from, -rows);
    std::size_t pos = layout_.position_in_row(to, keep_x);
    // When the layout cannot move any further, the caret goes to the end of the text going down,
    // or to its start going up.
    if (to == from)
        pos = rows > 0 ? document_.text().size() : 0;
    move_caret(pos, keep_anchor);
    // The column is put back after move_caret, so a run of Up and Down keys keeps the column taken
    // before the first one.
    preferred_x_ = keep_x;
}

void GbkEditBox::select_word_at(std::size_t pos) {
    // The word is looked for inside its own line's bytes, so it never spans a line break; offsets
    // below are relative to start and are turned back into text positions at the end.
    const std::size_t line = document_.lines().line_of(document_.text(), pos);
    const std::size_t start = document_.lines().line_start(document_.text(), line);
    const std::string_view bytes = layout_.line_bytes(line);
    if (bytes.empty())
        return;
    // A click past the line's end lands on its last character, so a double-click in the space
    // after a line selects the line's last run.
    std::size_t offset = std::min(pos - start, bytes.size());
    if (offset == bytes.size())
        offset = previous_char_boundary(bytes, offset);
    // kind is the class of the clicked character, and the two loops widen the span over neighbours
    // of the same class. E.g. in "ab  cd" a click on 'b' (offset 1) gives first 0 and last 2,
    // selecting "ab".
    const int kind = word_class(decode_char(bytes, offset).code);
    std::size_t first = offset;
    while (first > 0) {
        const std::size_t before = previous_char_boundary(bytes, first);
        if (word_class(decode_char(bytes, before).code) != kind)
            break;
        first = before;
    }
    std::size_t last = offset;
    while (last < bytes.size() && word_class(decode_char(bytes, last).code) == kind)
        last = next_char_boundary(bytes, last);
    select_span(start + first, start + last);
}

bool GbkEditBox::handle_key(WPARAM key) {
    const bool shift = key_down(VK_SHIFT);
    const bool control = key_down(VK_CONTROL);
    // A selection exists when anchor and caret differ; either may come first, hence the min and
    // max below.
    const bool has_selection = document_.anchor() != document_.caret();
    switch (key) {
        case VK_LEFT:
            // Left without Shift on a selection collapses it to its start. Otherwise the caret
            // steps to previous_char_boundary, and it stays at 0 at the start of the text.
            if (!shift && has_selection)
                move_caret(std::min(document_.anchor(), document_.caret()), false);
            else
                move_caret(document_.caret() > 0
                               ? previous_char_boundary(document_.text(), document_.caret())
                               : 0,
                           shift);
            return true;
        case VK_RIGHT:
            if (!shift && has_selection)
                move_caret(std::max(document_.anchor(), document_.caret()), false);
            else
                move_caret(document_.caret() < document_.text().size()
                               ? next_char_boundary(document_.text(), document_.caret())
                               : document_.caret(),
                           shift);
            return true;
        case VK_UP:
            move_vertically(-1, shift);
            return true;
        case VK_DOWN:
            move_vertically(1, shift);
            return true;
        case VK_PRIOR:
            // Page Up scrolls the view first and then moves the caret by the same number of rows,
            // so the caret keeps its place on the screen where the text allows.
            scroll_to(layout_.rows_before(top_, visible_rows()));
            move_vertically(-visible_rows(), shift);
            return true;
        case VK_NEXT:
            scroll_to(layout_.rows_after(top_, visible_rows()));
            move_vertically(visible_rows(), shift);
            return true;
        case VK_HOME:
            // Ctrl+Home goes to the start of the text. Plain Home goes to the start of the caret's
            // wrapped row, which is the line's start plus the row's first byte, not the start of
            // the line.
            if (control) {
                move_caret(0, shift);
            } else {
                const RowPos row = layout_.row_of_position(document_.caret());
                move_caret(document_.lines().line_start(document_.text(), row.line) +
                               layout_.row_span(row).first,
                           shift);
            }
            return true;
        case VK_END:
            if (control) {
                move_caret(document_.text().size(), shift);
            } else {
                // An x of 1 << 30 lies past any row's right edge, which asks position_in_row for
                // the row's end.
                move_caret(
                    layout_.position_in_row(layout_.row_of_position(document_.caret()), 1 << 30),
                    shift);
            }
            return true;
        case VK_DELETE:
            // Shift+Delete cuts, and Delete removes a selection. Otherwise Delete removes the
            // character after the caret, whose length comes from next_char_boundary; at the end of
            // the text it does nothing.
            if (shift) {
                cut();
            } else if (has_selection) {
                delete_selection();
            } else if (document_.caret() < document_.text().size()) {
                // The typing run is ended first, so this delete stands alone in the undo.
                document_.end_typing_run();
                user_edit(
                    document_.caret(),
                    next_char_boundary(document_.text(), document_.caret()) - document_.caret(), {},
                    false);
            }
            return true;
        case VK_INSERT:
            // Ctrl+Insert copies and Shift+Insert pastes; Insert with neither is still reported as
            // handled.
            if (control)
                copy();
            else if (shift)
                paste();
            return true;
        default:
            break;
    }
    // A key without Ctrl that was not handled above returns false, and handle passes its
    // WM_KEYDOWN on to DefWindowProcW.
    if (!control)
        return false;
    switch (key) {
        case 'A':
            select_all();
            return true;
        case 'C':
            copy();
            return true;
        case 'X':
            cut();
            return true;
        case 'V':
            paste();
            return true;
        case 'Z':
            undo();
            return true;
        case 'Y':
            redo();
            return true;
        default:
            return false;
    }
}

// The box's own menu, as the system's edit box has it.
void GbkEditBox::show_context_menu(int x, int y) {
    enum Item : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };
    // WM_CONTEXTMENU gives -1, -1 when the menu is asked for from the keyboard. The menu then
    // opens at the caret, turned into screen coordinates as TrackPopupMenu needs.
    if (x == -1 && y == -1) {  // from the keyboard: at the caret
        POINT caret{};
        GetCaretPos(&caret);
        ClientToScreen(window_, &caret);
        x = caret.x;
        y = caret.y;
    }
    // Focus is taken because paint shows the selection only while focused_ is set.
    SetFocus(window_);
    const bool selected = document_.anchor() != document_.caret();
    const UINT when_selected = selected ? MF_ENABLED : MF_GRAYED;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, document_.can_undo() ? MF_ENABLED : MF_GRAYED, kUndo, L"撤销(&U)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, when_selected, kCut, L"剪切(&T)");
    AppendMenuW(menu, when_selected, kCopy, L"复制(&C)");
    // The system also offers CF_TEXT for Unicode text put on the clipboard, so Unicode text
    // enables Paste too.
    AppendMenuW(menu, IsClipboardFormatAvailable(CF_TEXT) ? MF_ENABLED : MF_GRAYED, kPaste,
                L"粘贴(&P)");
    AppendMenuW(menu, when_selected, kDelete, L"删除(&D)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, document_.text().empty() ? MF_GRAYED : MF_ENABLED, kSelectAll, L"全选(&A)");
    // With TPM_RETURNCMD the picked id is returned instead of posted as WM_COMMAND. A dismissed
    // menu returns 0, which matches no item because the ids start at 1.
    const auto picked = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, window_, nullptr));
    DestroyMenu(menu);
    switch (picked) {
        case kUndo:
            undo();
            break;
        case kCut:
            cut();
            break;
        case kCopy:
            copy();
            break;
        case kPaste:
            paste();
            break;
        case kDelete:
            delete_selection();
            break;
        case kSelectAll:
            select_all();
            break;
        default:
            break;
    }
}

void GbkEditBox::type_key(wchar_t code) {
    // Enter inserts CR LF and ends any typing run before it.
    if (code == L'\r') {
        document_.end_typing_run();
        replace_selection("\r\n", false);
    } else if (code == L'\b') {
        // Backspace deletes the selection, or else the whole character from previous_char_boundary
        // up to the caret; at position 0 it does nothing.
        if (document_.has_selection()) {
            delete_selection();
        } else if (document_.caret() > 0) {
            const std::size_t before = previous_char_boundary(document_.text(), document_.caret());
            user_edit(before, document_.caret() - before, {}, false);
        }
    } else if (code == L'\t' || (code >= 0x20 && code != 0x7F)) {
        type_characters(std::wstring(1, code));
    }
}

bool GbkEditBox::take_composition() {
    HIMC context = ImmGetContext(window_);
    if (context == nullptr)
        return false;
    // The first call asks for the size of the finished string in bytes, hence the division by
    // sizeof(wchar_t).
    const LONG size = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(std::max<LONG>(0, size)) / sizeof(wchar_t), L'\0');
    ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(size));
    ImmReleaseContext(window_, context);
    if (!result.empty())
        type_characters(result);
    // The result is true whenever there is an input context, even for an empty string, so the
    // message is consumed and DefWindowProcW does not also turn the result into WM_IME_CHAR.
    return true;
}

// Messages.

LRESULT GbkEditBox::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            // Erasing is skipped because paint fills the whole client area from its off-screen
            // buffer.
            return 1;
        case WM_TIMER:
            if (wparam != kFrameTimer)
                break;
            show_frame();
            return 0;
        case WM_SIZE:
            // A new width re-wraps the lines through the layout; content_changed and place_caret
            // then follow.
            layout_.set_width(text_width());
            content_changed();
            place_caret();
            return 0;
        case WM_SETFONT:
            // The font is not stored, which keeps line_height_ and the cached widths, both
            // measured from the default GUI font, valid.
            return 0;  // the default GUI font stays
        case WM_GETDLGCODE: {
            // A Tab asked for on its own gets no DLGC_WANTALLKEYS, so the dialog manager moves the
            // focus with it. Every other key, Enter and Escape included, stays with the box.
            const auto* msg = reinterpret_cast<const MSG*>(lparam);
            if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
                msg->wParam == VK_TAB)
                return DLGC_WANTARROWS | DLGC_WANTCHARS;
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        }
        case WM_SETFOCUS:
            focused_ = true;
            // The caret exists only while the box has focus: it is created here one pixel wide and
            // a row tall, and destroyed on WM_KILLFOCUS. place_caret does nothing while focused_
            // is false.
            CreateCaret(window_, nullptr, 1, line_height_);
            place_caret();
            ShowCaret(window_);
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            focused_ = false;
            DestroyCaret();
            // Losing focus ends the typing run, and the repaint drops the selection highlight,
            // which is drawn only with focus.
            document_.end_typing_run();
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_KEYDOWN:
            if (handle_key(wparam))
                return 0;
            break;
        case WM_CHAR:
            type_key(static_cast<wchar_t>(wparam));
            return 0;
        case WM_IME_CHAR:
            type_characters(std::wstring(1, static_cast<wchar_t>(wparam)));
            return 0;
        case WM_IME_COMPOSITION:
            // Only a finished composition is taken; composing strings and a missing context go to
            // DefWindowProcW.
            if ((lparam & GCS_RESULTSTR) != 0 && take_composition())
                return 0;
            break;
        case WM_LBUTTONDOWN: {
            SetFocus(window_);
            const std::size_t pos = position_at(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            // Shift+click keeps the anchor and so extends the selection; a plain click moves both
            // ends.
            move_caret(pos, (wparam & MK_SHIFT) != 0);
            selecting_with_mouse_ = true;
            // Capture keeps WM_MOUSEMOVE coming while the button is held outside the window, so
            // dragging past an edge still selects.
            SetCapture(window_);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (selecting_with_mouse_) {
                move_caret(position_at(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)), true);
                return 0;
            }
            break;
        case WM_LBUTTONUP:
        // A capture lost to another window ends the drag too. ReleaseCapture is called only on the
        // button-up, since the capture is already gone otherwise.
        case WM_CAPTURECHANGED:
            if (selecting_with_mouse_) {
                selecting_with_mouse_ = false;
                if (message == WM_LBUTTONUP)
                    ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            SetFocus(window_);
            select_word_at(position_at(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
            // The word is selected before the parent hears of the double-click, so the parent sees
            // the new selection.
            notify(kGbkEditDoubleClicked);
            return 0;
        case WM_MOUSEWHEEL:
            scroll_by_wheel(GET_WHEEL_DELTA_WPARAM(wparam));
            return 0;
        case WM_VSCROLL:
            scroll_by_bar(LOWORD(wparam));
            return 0;
        case WM_CONTEXTMENU:
            show_context_menu(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return 0;
        case WM_GETTEXTLENGTH:
            // The length is the count of GBK bytes, capped to fit a positive 32-bit result.
            return static_cast<LRESULT>(std::min<std::size_t>(document_.text().size(), 0x7FFFFFFF));
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace zerlith
