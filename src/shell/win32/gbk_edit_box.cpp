#include "shell/win32/gbk_edit_box.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "shell/win32/clipboard.h"
#include "shell/win32/screen_text.h"

namespace zerlith {

namespace {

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
      widths_(window, font_),
      layout_(document_, widths_, text_width()) {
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
    layout_.reset();
    preferred_x_ = -1;
    top_ = {};
    content_changed();
    notify(EN_CHANGE);
}

void GbkEditBox::append(const Text& text) {
    const std::size_t end = document_.text().size();
    document_.append(text);
    layout_.update(end, 0, text.size());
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
    layout_.update(pos, removed, inserted.size());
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

void GbkEditBox::history_edit_done(const edit_box::Edit& made) {
    layout_.update(made.pos, made.removed.size(), made.inserted.size());
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    notify(EN_CHANGE);
}

void GbkEditBox::undo() {
    // As the system's edit box: the bytes put back are selected.
    if (const auto made = document_.undo()) {
        document_.set_selection(made->pos, made->pos + made->inserted.size());
        history_edit_done(*made);
    }
}

void GbkEditBox::redo() {
    if (const auto made = document_.redo())
        history_edit_done(*made);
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
    top_.row = std::min(top_.row, layout_.rows_of(top_.line) - 1);
    show_view();
}

void GbkEditBox::notify(WORD code) {
    const auto id = static_cast<WORD>(GetDlgCtrlID(window_));
    SendMessageW(GetParent(window_), WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(window_));
}

}  // namespace zerlith
