#include "shell/win32/gbk_edit_box.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "shell/edit_box/edit_box_gbk_chars.h"
#include "shell/edit_box/edit_box_margins.h"
#include "shell/win32/clipboard.h"
#include "shell/win32/screen_text.h"

namespace zerlith {

namespace {

using edit_box::decode_char;
using edit_box::next_char_boundary;
using edit_box::previous_char_boundary;

constexpr int kTabBlanks = 4;
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMilliseconds = 16;  // a frame of a 60 Hz screen

bool key_down(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// 0 blanks, 1 word characters (letters, digits, '_', any double-byte character), 2 others.
int word_class(char16_t code) {
    if (code == u' ' || code == u'\t' || code == u'\u3000')
        return 0;
    if (code >= 0x80 || (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'z') ||
        (code >= u'A' && code <= u'Z') || code == u'_')
        return 1;
    return 2;
}

void register_class() {
    static const bool registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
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
    auto* box = new GbkEditBox(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GbkEditBox::procedure));
    box->sync_scroll_bar();
    return window;
}

GbkEditBox* GbkEditBox::of(HWND window) {
    wchar_t name[32] = {};
    if (window == nullptr || GetClassNameW(window, name, 32) == 0 ||
        std::wstring_view(name) != kGbkEditClassName)
        return nullptr;
    return reinterpret_cast<GbkEditBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

GbkEditBox::GbkEditBox(HWND window)
    : window_(window),
      font_(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
      widths_(0x10000, -1) {
    HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    line_height_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
}

LRESULT CALLBACK GbkEditBox::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* box = reinterpret_cast<GbkEditBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (box == nullptr)
        return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete box;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return box->handle(message, wparam, lparam);
}

// Content.

void GbkEditBox::set_text(Text text) {
    document_.set_text(std::move(text));
    preferred_x_ = -1;
    top_ = {};
    content_changed();
    notify(EN_CHANGE);
}

void GbkEditBox::append(const Text& text) {
    document_.append(text);
    preferred_x_ = -1;
    appending_ = true;
    content_changed();
    ensure_caret_visible();
    appending_ = false;
    notify(EN_CHANGE);
}

void GbkEditBox::set_selection(std::size_t anchor, std::size_t caret) {
    document_.set_selection(anchor, caret);
    preferred_x_ = -1;
    ensure_caret_visible();
    InvalidateRect(window_, nullptr, FALSE);
}

Text GbkEditBox::selected_text() const {
    return document_.selected_text();
}

void GbkEditBox::user_edit(std::size_t pos, std::size_t removed, std::string_view inserted,
                           bool typing) {
    if (!document_.edit(pos, removed, inserted, typing))
        return;
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    notify(EN_CHANGE);
}

void GbkEditBox::replace_selection(std::string_view inserted, bool typing) {
    const std::size_t start = document_.selection_start();
    const std::size_t end = document_.selection_end();
    user_edit(start, end - start, inserted, typing && start == end);
}

void GbkEditBox::type_characters(const std::wstring& typed) {
    bool refused = false;
    const Text bytes = screen_to_gbk_strict(typed, refused);
    if (refused) {
        MessageBeep(MB_OK);
        return;
    }
    replace_selection(bytes, true);
}

void GbkEditBox::history_edit_done() {
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    notify(EN_CHANGE);
}

void GbkEditBox::undo() {
    // As the system's edit box: the bytes put back are selected.
    if (const auto made = document_.undo()) {
        document_.set_selection(made->pos, made->pos + made->inserted.size());
        history_edit_done();
    }
}

void GbkEditBox::redo() {
    if (document_.redo())
        history_edit_done();
}

void GbkEditBox::copy() const {
    if (document_.has_selection())
        set_clipboard_text(window_, selected_text());
}

void GbkEditBox::cut() {
    if (!document_.has_selection())
        return;
    copy();
    delete_selection();
}

void GbkEditBox::paste() {
    document_.end_typing_run();
    if (const std::optional<Text> pasted = clipboard_text(window_))
        replace_selection(*pasted, false);
}

void GbkEditBox::select_all() {
    set_selection(0, document_.text().size());
}

void GbkEditBox::delete_selection() {
    document_.end_typing_run();
    replace_selection({}, false);
}

void GbkEditBox::content_changed() {
    if (top_.line >= document_.lines().line_count())
        top_ = {document_.lines().line_count() - 1, 0};
    top_.row = std::min(top_.row, rows_of(top_.line) - 1);
    show_view();
}

void GbkEditBox::notify(WORD code) {
    const auto id = static_cast<WORD>(GetDlgCtrlID(window_));
    SendMessageW(GetParent(window_), WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(window_));
}

// Lines and rows.

std::string_view GbkEditBox::line_bytes(std::size_t line) const {
    return document_.line_bytes(line);
}

int GbkEditBox::char_width(char16_t code) {
    if (code == u'\t')
        return kTabBlanks * char_width(u' ');
    int& width = widths_[code];
    if (width < 0) {
        HDC dc = GetDC(window_);
        const HGDIOBJ old = SelectObject(dc, font_);
        SIZE size{};
        const wchar_t shown = code;
        GetTextExtentPoint32W(dc, &shown, 1, &size);
        width = size.cx;
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
    }
    return width;
}

int GbkEditBox::text_width() const {
    RECT client{};
    GetClientRect(window_, &client);
    return std::max(1, static_cast<int>(client.right) - 2 * edit_box::kLeftMargin);
}

std::vector<std::size_t> GbkEditBox::row_starts(std::size_t line) {
    const std::string_view bytes = line_bytes(line);
    std::vector<std::size_t> starts{0};
    const int limit = text_width();
    int x = 0;
    std::size_t break_after_blank = 0;  // 0: none in this row
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto decoded = decode_char(bytes, pos);
        const int width = char_width(decoded.code);
        if (x + width > limit && pos > starts.back()) {
            const std::size_t row_start =
                break_after_blank > starts.back() ? break_after_blank : pos;
            starts.push_back(row_start);
            x = 0;
            for (std::size_t p = row_start; p < pos;) {
                const auto earlier = decode_char(bytes, p);
                x += char_width(earlier.code);
                p += earlier.length;
            }
            break_after_blank = 0;
        }
        x += width;
        pos += decoded.length;
        if (decoded.code == u' ' || decoded.code == u'\t')
            break_after_blank = pos;
    }
    return starts;
}

GbkEditBox::RowPos GbkEditBox::row_of_position(std::size_t pos) {
    const std::size_t line = document_.lines().line_of(document_.text(), pos);
    const std::size_t offset = pos - document_.lines().line_start(document_.text(), line);
    const auto starts = row_starts(line);
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    return {line, static_cast<int>(after - starts.begin()) - 1};
}

int GbkEditBox::x_of_position(std::size_t pos) {
    const RowPos row = row_of_position(pos);
    const std::string_view bytes = line_bytes(row.line);
    const std::size_t line_start = document_.lines().line_start(document_.text(), row.line);
    std::size_t p = row_starts(row.line)[static_cast<std::size_t>(row.row)];
    int x = 0;
    while (line_start + p < pos && p < bytes.size()) {
        const auto decoded = decode_char(bytes, p);
        x += char_width(decoded.code);
        p += decoded.length;
    }
    return x;
}

std::size_t GbkEditBox::position_in_row(RowPos row, int x) {
    const std::string_view bytes = line_bytes(row.line);
    const auto starts = row_starts(row.line);
    const auto index = static_cast<std::size_t>(row.row);
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : bytes.size();
    std::size_t p = starts[index];
    int left = 0;
    while (p < end) {
        const auto decoded = decode_char(bytes, p);
        const int width = char_width(decoded.code);
        if (x < left + width / 2)
            break;
        left += width;
        p += decoded.length;
    }
    // A wrapped row's caret stands before its last character's successor row.
    if (p == end && end != bytes.size() && p > starts[index])
        p = previous_char_boundary(bytes, p);
    return document_.lines().line_start(document_.text(), row.line) + p;
}

std::size_t GbkEditBox::position_at(int x, int y) {
    const int row_offset =
        (y - edit_box::kTopMargin) / line_height_ - (y < edit_box::kTopMargin ? 1 : 0);
    const RowPos row =
        row_offset >= 0 ? rows_after(top_, row_offset) : rows_before(top_, -row_offset);
    return position_in_row(row, x - edit_box::kLeftMargin);
}

GbkEditBox::RowPos GbkEditBox::rows_before(RowPos from, int count) {
    while (count > 0) {
        if (from.row >= count)
            return {from.line, from.row - count};
        count -= from.row;
        if (from.line == 0)
            return {0, 0};
        --count;
        from.line -= 1;
        from.row = rows_of(from.line) - 1;
    }
    return from;
}

GbkEditBox::RowPos GbkEditBox::rows_after(RowPos from, int count) {
    while (count > 0) {
        const int rows = rows_of(from.line);
        if (from.row + count < rows)
            return {from.line, from.row + count};
        if (from.line + 1 >= document_.lines().line_count())
            return {from.line, rows - 1};
        count -= rows - from.row;
        from = {from.line + 1, 0};
    }
    return from;
}

int GbkEditBox::visible_rows() const {
    RECT client{};
    GetClientRect(window_, &client);
    return std::max(1, static_cast<int>(client.bottom - edit_box::kTopMargin) / line_height_);
}

GbkEditBox::RowPos GbkEditBox::last_top() {
    const std::size_t last = document_.lines().line_count() - 1;
    return rows_before({last, rows_of(last) - 1}, visible_rows() - 1);
}

void GbkEditBox::scroll_to(RowPos top) {
    top = std::min(top, last_top());
    if (top == top_ && !appending_)
        return;
    top_ = top;
    show_view();
}

void GbkEditBox::show_view() {
    if (appending_) {
        show_at_next_frame();
        return;
    }
    if (frame_pending_) {
        KillTimer(window_, kFrameTimer);
        frame_pending_ = false;
    }
    sync_scroll_bar();
    InvalidateRect(window_, nullptr, FALSE);
}

void GbkEditBox::show_at_next_frame() {
    if (!frame_pending_)
        frame_pending_ = SetTimer(window_, kFrameTimer, kFrameMilliseconds, nullptr) != 0;
    if (!frame_pending_) {  // no timer to be had: shown at once
        sync_scroll_bar();
        place_caret();
        InvalidateRect(window_, nullptr, FALSE);
    }
}

void GbkEditBox::ensure_caret_visible() {
    const RowPos caret = row_of_position(document_.caret());
    if (caret < top_)
        scroll_to(caret);
    else if (rows_before(caret, visible_rows() - 1) > top_)
        scroll_to(rows_before(caret, visible_rows() - 1));
    if (!appending_)  // else with the frame
        place_caret();
}

bool GbkEditBox::is_end_visible() {
    const std::size_t last = document_.lines().line_count() - 1;
    return rows_before({last, rows_of(last) - 1}, visible_rows() - 1) <= top_;
}

void GbkEditBox::sync_scroll_bar() {
    // The bar counts logical lines: its position is the line at the top.
    const auto last = static_cast<int>(last_top().line);
    const int page = std::max(1, visible_rows());
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = last + page - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = static_cast<int>(top_.line);
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}

void GbkEditBox::place_caret() {
    if (!focused_)
        return;
    const RowPos caret = row_of_position(document_.caret());
    int y = -line_height_;
    if (!(caret < top_)) {
        RowPos at = top_;
        int row = 0;
        const int shown = visible_rows() + 1;
        while (at < caret && row < shown) {
            const RowPos next = rows_after(at, 1);
            if (next == at)
                break;
            at = next;
            ++row;
        }
        if (at == caret)
            y = edit_box::kTopMargin + row * line_height_;
    }
    SetCaretPos(edit_box::kLeftMargin + x_of_position(document_.caret()), y);
    if (HIMC context = ImmGetContext(window_)) {
        COMPOSITIONFORM form{};
        form.dwStyle = CFS_POINT;
        form.ptCurrentPos = {edit_box::kLeftMargin + x_of_position(document_.caret()), y};
        ImmSetCompositionWindow(context, &form);
        ImmReleaseContext(window_, context);
    }
}

// Caret movement.

void GbkEditBox::move_caret(std::size_t pos, bool keep_anchor) {
    document_.move_caret(pos, keep_anchor);
    ensure_caret_visible();
    InvalidateRect(window_, nullptr, FALSE);
}

void GbkEditBox::move_vertically(int rows, bool keep_anchor) {
    if (preferred_x_ < 0)
        preferred_x_ = x_of_position(document_.caret());
    const int keep_x = preferred_x_;
    const RowPos from = row_of_position(document_.caret());
    const RowPos to = rows > 0 ? rows_after(from, rows) : rows_before(from, -rows);
    std::size_t pos = position_in_row(to, keep_x);
    if (to == from)
        pos = rows > 0 ? document_.text().size() : 0;
    move_caret(pos, keep_anchor);
    preferred_x_ = keep_x;
}

void GbkEditBox::select_word_at(std::size_t pos) {
    const std::size_t line = document_.lines().line_of(document_.text(), pos);
    const std::size_t start = document_.lines().line_start(document_.text(), line);
    const std::string_view bytes = line_bytes(line);
    if (bytes.empty())
        return;
    std::size_t offset = std::min(pos - start, bytes.size());
    if (offset == bytes.size())
        offset = previous_char_boundary(bytes, offset);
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
    document_.set_selection(start + first, start + last);
    preferred_x_ = -1;
    ensure_caret_visible();
    InvalidateRect(window_, nullptr, FALSE);
}

bool GbkEditBox::handle_key(WPARAM key) {
    const bool shift = key_down(VK_SHIFT);
    const bool control = key_down(VK_CONTROL);
    const bool has_selection = document_.anchor() != document_.caret();
    switch (key) {
        case VK_LEFT:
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
            scroll_to(rows_before(top_, visible_rows()));
            move_vertically(-visible_rows(), shift);
            return true;
        case VK_NEXT:
            scroll_to(rows_after(top_, visible_rows()));
            move_vertically(visible_rows(), shift);
            return true;
        case VK_HOME:
            if (control) {
                move_caret(0, shift);
            } else {
                const RowPos row = row_of_position(document_.caret());
                move_caret(document_.lines().line_start(document_.text(), row.line) +
                               row_starts(row.line)[static_cast<std::size_t>(row.row)],
                           shift);
            }
            return true;
        case VK_END:
            if (control) {
                move_caret(document_.text().size(), shift);
            } else {
                const RowPos row = row_of_position(document_.caret());
                move_caret(position_in_row(row, 1 << 30), shift);
            }
            return true;
        case VK_DELETE:
            if (shift) {
                cut();
            } else if (has_selection) {
                delete_selection();
            } else if (document_.caret() < document_.text().size()) {
                document_.end_typing_run();
                user_edit(
                    document_.caret(),
                    next_char_boundary(document_.text(), document_.caret()) - document_.caret(), {},
                    false);
            }
            return true;
        case VK_INSERT:
            if (control)
                copy();
            else if (shift)
                paste();
            return true;
        default:
            break;
    }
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
    if (x == -1 && y == -1) {  // from the keyboard: at the caret
        POINT caret{};
        GetCaretPos(&caret);
        ClientToScreen(window_, &caret);
        x = caret.x;
        y = caret.y;
    }
    SetFocus(window_);
    const bool selected = document_.anchor() != document_.caret();
    const UINT when_selected = selected ? MF_ENABLED : MF_GRAYED;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, document_.can_undo() ? MF_ENABLED : MF_GRAYED, kUndo, L"撤销(&U)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, when_selected, kCut, L"剪切(&T)");
    AppendMenuW(menu, when_selected, kCopy, L"复制(&C)");
    AppendMenuW(menu, IsClipboardFormatAvailable(CF_TEXT) ? MF_ENABLED : MF_GRAYED, kPaste,
                L"粘贴(&P)");
    AppendMenuW(menu, when_selected, kDelete, L"删除(&D)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, document_.text().empty() ? MF_GRAYED : MF_ENABLED, kSelectAll, L"全选(&A)");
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

// Painting.

void GbkEditBox::paint() {
    PAINTSTRUCT paint_struct{};
    HDC dc = BeginPaint(window_, &paint_struct);
    RECT client{};
    GetClientRect(window_, &client);
    // Drawn off screen first, so that appends in quick succession do not flicker.
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                            std::max<LONG>(1, client.bottom));
    const HGDIOBJ old_bitmap = SelectObject(buffer, bitmap);
    FillRect(buffer, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ old_font = SelectObject(buffer, font_);
    SetBkMode(buffer, OPAQUE);

    const bool show_selection = focused_ && document_.anchor() != document_.caret();
    const std::size_t selection_start = document_.selection_start();
    const std::size_t selection_end = document_.selection_end();
    RowPos row = top_;
    for (int y = edit_box::kTopMargin; y < client.bottom; y += line_height_) {
        const std::string_view bytes = line_bytes(row.line);
        const std::size_t line_start = document_.lines().line_start(document_.text(), row.line);
        const auto starts = row_starts(row.line);
        const auto index = static_cast<std::size_t>(row.row);
        const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : bytes.size();
        std::wstring shown;
        std::vector<INT> advances;
        std::vector<bool> selected;
        for (std::size_t p = starts[index]; p < end;) {
            const auto decoded = decode_char(bytes, p);
            shown.push_back(decoded.code == u'\t' ? L' ' : static_cast<wchar_t>(decoded.code));
            advances.push_back(char_width(decoded.code));
            const std::size_t at = line_start + p;
            selected.push_back(show_selection && at >= selection_start && at < selection_end);
            p += decoded.length;
        }
        // Runs of selected and unselected characters, each in its colours.
        int x = edit_box::kLeftMargin;
        for (std::size_t first = 0; first < shown.size();) {
            std::size_t last = first;
            int width = 0;
            while (last < shown.size() && selected[last] == selected[first])
                width += advances[last++];
            const bool marked = selected[first];
            SetTextColor(buffer, GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            SetBkColor(buffer, marked ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255));
            RECT cell{x, y, x + width, y + line_height_};
            ExtTextOutW(buffer, x, y, ETO_OPAQUE | ETO_CLIPPED, &cell, shown.data() + first,
                        static_cast<UINT>(last - first), advances.data() + first);
            x += width;
            first = last;
        }
        const RowPos next = rows_after(row, 1);
        if (next == row)
            break;
        row = next;
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, old_font);
    SelectObject(buffer, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    EndPaint(window_, &paint_struct);
}

// Messages.

LRESULT GbkEditBox::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_TIMER:
            if (wparam != kFrameTimer)
                break;
            KillTimer(window_, kFrameTimer);
            frame_pending_ = false;
            sync_scroll_bar();
            place_caret();
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_SIZE:
            content_changed();
            place_caret();
            return 0;
        case WM_SETFONT:
            return 0;  // the default GUI font stays
        case WM_GETDLGCODE: {
            const auto* msg = reinterpret_cast<const MSG*>(lparam);
            if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
                msg->wParam == VK_TAB)
                return DLGC_WANTARROWS | DLGC_WANTCHARS;
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        }
        case WM_SETFOCUS:
            focused_ = true;
            CreateCaret(window_, nullptr, 1, line_height_);
            place_caret();
            ShowCaret(window_);
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            focused_ = false;
            DestroyCaret();
            document_.end_typing_run();
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_KEYDOWN:
            if (handle_key(wparam))
                return 0;
            break;
        case WM_CHAR: {
            const auto code = static_cast<wchar_t>(wparam);
            if (code == L'\r') {
                document_.end_typing_run();
                replace_selection("\r\n", false);
            } else if (code == L'\b') {
                if (document_.anchor() != document_.caret())
                    delete_selection();
                else if (document_.caret() > 0)
                    user_edit(previous_char_boundary(document_.text(), document_.caret()),
                              document_.caret() -
                                  previous_char_boundary(document_.text(), document_.caret()),
                              {}, false);
            } else if (code == L'\t' || (code >= 0x20 && code != 0x7F)) {
                type_characters(std::wstring(1, code));
            }
            return 0;
        }
        case WM_IME_CHAR:
            type_characters(std::wstring(1, static_cast<wchar_t>(wparam)));
            return 0;
        case WM_IME_COMPOSITION:
            if ((lparam & GCS_RESULTSTR) != 0) {
                if (HIMC context = ImmGetContext(window_)) {
                    const LONG size = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
                    std::wstring result(
                        static_cast<std::size_t>(std::max<LONG>(0, size)) / sizeof(wchar_t), L'\0');
                    ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(),
                                             static_cast<DWORD>(size));
                    ImmReleaseContext(window_, context);
                    if (!result.empty())
                        type_characters(result);
                    return 0;
                }
            }
            break;
        case WM_LBUTTONDOWN: {
            SetFocus(window_);
            const std::size_t pos = position_at(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            move_caret(pos, (wparam & MK_SHIFT) != 0);
            selecting_with_mouse_ = true;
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
            notify(kGbkEditDoubleClicked);
            return 0;
        case WM_MOUSEWHEEL: {
            wheel_remainder_ += GET_WHEEL_DELTA_WPARAM(wparam);
            const int steps = wheel_remainder_ / WHEEL_DELTA;
            wheel_remainder_ -= steps * WHEEL_DELTA;
            if (steps > 0)
                scroll_to(rows_before(top_, 3 * steps));
            else if (steps < 0)
                scroll_to(rows_after(top_, -3 * steps));
            place_caret();
            return 0;
        }
        case WM_VSCROLL: {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_ALL;
            GetScrollInfo(window_, SB_VERT, &info);
            switch (LOWORD(wparam)) {
                case SB_LINEUP:
                    scroll_to(rows_before(top_, 1));
                    break;
                case SB_LINEDOWN:
                    scroll_to(rows_after(top_, 1));
                    break;
                case SB_PAGEUP:
                    scroll_to(rows_before(top_, visible_rows()));
                    break;
                case SB_PAGEDOWN:
                    scroll_to(rows_after(top_, visible_rows()));
                    break;
                case SB_TOP:
                    scroll_to({});
                    break;
                case SB_BOTTOM:
                    scroll_to(last_top());
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    scroll_to({static_cast<std::size_t>(std::max(0, info.nTrackPos)), 0});
                    break;
                default:
                    break;
            }
            place_caret();
            return 0;
        }
        case WM_CONTEXTMENU:
            show_context_menu(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return 0;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(std::min<std::size_t>(document_.text().size(), 0x7FFFFFFF));
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace zerlith
