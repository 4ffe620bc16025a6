// The screen side of the Win32 edit box: the characters' widths, scrolling, the scroll bar, the
// caret and painting. The rows come from the box's edit_box::RowLayout: a long line keeps its
// rows across edits, so typing into it costs a few rows wherever the caret stands.
//
// The scroll bar counts the layout's units: a row of a long line, or a line of any other, so
// the thumb moves along a long wrapped line. The wheel and the keys move by rows.
#include "shell/win32/gbk_edit_box.h"

#include <imm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/edit_box/edit_box_gbk_chars.h"
#include "shell/edit_box/edit_box_margins.h"

namespace zerlith {

using edit_box::kLeftMargin;
using edit_box::kTopMargin;

namespace {

// A tab is drawn as one blank but is measured as four blanks wide, both in the layout and in
// paint's advances.
constexpr int kTabBlanks = 4;
constexpr UINT kFrameMilliseconds = 16;  // a frame of a 60 Hz screen
constexpr int kWheelRows = 3;            // rows a notch of the wheel scrolls

}  // namespace

GbkEditBox::ScreenCharWidths::ScreenCharWidths(HWND window, HFONT font)
    : window_(window), font_(font), widths_(0x10000, -1) {}

int GbkEditBox::ScreenCharWidths::width(char16_t code) {
    // A tab's width is not cached itself; it is worked out each time from the cached width of the
    // space.
    if (code == u'\t')
        return kTabBlanks * width(u' ');
    // This is a reference into the table, so a measured width is stored where it was looked up; -1
    // means not yet measured.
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
    // The left margin is taken off both sides. The result is at least 1, so the layout always
    // wraps to a positive width.
    return std::max(1, static_cast<int>(client.right) - 2 * kLeftMargin);
}

int GbkEditBox::visible_rows() const {
    RECT client{};
    GetClientRect(window_, &client);
    // Only whole rows count, and the result is at least 1, so paging always moves. E.g. 100 pixels
    // below the top margin with rows of 16 give 6 rows.
    return std::max(1, static_cast<int>(client.bottom - kTopMargin) / line_height_);
}

std::size_t GbkEditBox::position_at(int x, int y) {
    // Division rounds towards zero, which would put a y just above the top margin in row 0. The
    // extra -1 puts it in the row above top_. E.g. kTopMargin - 5 with rows of 16 gives 0 - 1 =
    // -1.
    const int row_offset = (y - kTopMargin) / line_height_ - (y < kTopMargin ? 1 : 0);
    const RowPos row = row_offset >= 0 ? layout_.rows_after(top_, row_offset)
                                       : layout_.rows_before(top_, -row_offset);
    return layout_.position_in_row(row, x - kLeftMargin);
}

GbkEditBox::RowPos GbkEditBox::last_top() {
    // The last top is the row found visible_rows() - 1 rows back from the last row of the last
    // line, which puts that row on the screen's bottom line.
    const std::size_t last = document_.lines().line_count() - 1;
    return layout_.rows_before({last, layout_.rows_of(last) - 1}, visible_rows() - 1);
}

void GbkEditBox::scroll_to(RowPos top) {
    // The top never goes past the last top. An unchanged top is ignored except during an append,
    // when show_view must still run to schedule the frame.
    top = std::min(top, last_top());
    if (top == top_ && !appending_)
        return;
    top_ = top;
    show_view();
}

void GbkEditBox::scroll_by_bar(WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // Only nTrackPos is used, for the thumb's two requests; it is the full 32-bit position, not
    // the 16-bit one in WPARAM.
    GetScrollInfo(window_, SB_VERT, &info);
    switch (request) {
        case SB_LINEUP:
            scroll_to(layout_.rows_before(top_, 1));
            break;
        case SB_LINEDOWN:
            scroll_to(layout_.rows_after(top_, 1));
            break;
        case SB_PAGEUP:
            scroll_to(layout_.rows_before(top_, visible_rows()));
            break;
        case SB_PAGEDOWN:
            scroll_to(layout_.rows_after(top_, visible_rows()));
            break;
        case SB_TOP:
            scroll_to({});
            break;
        case SB_BOTTOM:
            scroll_to(last_top());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb's position counts layout units, as sync_scroll_bar sets them, and
            // row_at_unit turns it back into a row.
            scroll_to(layout_.row_at_unit(static_cast<std::size_t>(std::max(0, info.nTrackPos))));
            break;
        default:
            break;
    }
    // Scrolling moves the view but not the text position of the caret; place_caret moves the
    // screen caret to its new place, or off the screen.
    place_caret();
}

void GbkEditBox::scroll_by_wheel(int delta) {
    // Deltas add up, so a wheel that sends less than WHEEL_DELTA scrolls once a notch's worth has
    // gathered. E.g. three deltas of 40 make 120: one step of kWheelRows rows, with a remainder of
    // 0.
    wheel_remainder_ += delta;
    const int steps = wheel_remainder_ / WHEEL_DELTA;
    wheel_remainder_ -= steps * WHEEL_DELTA;
    // A positive delta, a turn away from the user, scrolls up.
    if (steps > 0)
        scroll_to(layout_.rows_before(top_, kWheelRows * steps));
    else if (steps < 0)
        scroll_to(layout_.rows_after(top_, -kWheelRows * steps));
    place_caret();
}

void GbkEditBox::show_view() {
    // During an append the work waits for the next frame. At any other time it is done now, and a
    // pending frame is cancelled because its work is done here.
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
    // Only one timer is set however many appends come before it fires; frame_pending_ records that
    // it is set.
    if (!frame_pending_)
        frame_pending_ = SetTimer(window_, kFrameTimer, kFrameMilliseconds, nullptr) != 0;
    if (!frame_pending_)  // no timer to be had: shown at once
        show_frame();
}

void GbkEditBox::show_frame() {
    // The timer is killed when it fires, so it shows one frame per burst of appends instead of
    // repeating.
    if (frame_pending_) {
        KillTimer(window_, kFrameTimer);
        frame_pending_ = false;
    }
    sync_scroll_bar();
    place_caret();
    InvalidateRect(window_, nullptr, FALSE);
}

void GbkEditBox::ensure_caret_visible() {
    const RowPos caret = layout_.row_of_position(document_.caret());
    // This is the highest top that still shows the caret, on the bottom row; if top_ is above it,
    // the view scrolls down just enough.
    const RowPos lowest_top_showing_caret = layout_.rows_before(caret, visible_rows() - 1);
    // If the caret is above the view, its row becomes the top. If it is below, its row becomes the
    // bottom. If it is inside, the view stays.
    if (caret < top_)
        scroll_to(caret);
    else if (lowest_top_showing_caret > top_)
        scroll_to(lowest_top_showing_caret);
    if (!appending_)  // else with the frame
        place_caret();
}

bool GbkEditBox::is_end_visible() {
    // The end is visible once the view's top is at or past the last top; scroll_to keeps it from
    // going past.
    return last_top() <= top_;
}

void GbkEditBox::sync_scroll_bar() {
    const auto last = static_cast<int>(layout_.unit_of(last_top()));
    const int page = std::max(1, visible_rows());
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL keeps the bar shown but disabled when everything fits, instead of hiding
    // it.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // With page rows shown and a range of 0 to last + page - 1, the thumb's highest position is
    // exactly last. E.g. last 40 and page 10 give nMax 49, so the positions run from 0 to 40.
    info.nMax = last + page - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = static_cast<int>(layout_.unit_of(top_));
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}

void GbkEditBox::place_caret() {
    if (!focused_)
        return;
    const RowPos caret = layout_.row_of_position(document_.caret());
    // A caret row outside the view leaves the caret one row above the client area, out of sight.
    int y = -line_height_;
    if (!(caret < top_)) {
        RowPos at = top_;
        int row = 0;
        // The walk from top_ stops one row past the screen or at the end of the text, so a caret
        // far below costs only that many steps.
        const int shown = visible_rows() + 1;
        while (at < caret && row < shown) {
            const RowPos next = layout_.rows_after(at, 1);
            if (next == at)
                break;
            at = next;
            ++row;
        }
        if (at == caret)
            y = kTopMargin + row * line_height_;
    }
    const int x = kLeftMargin + layout_.x_of_position(document_.caret());
    SetCaretPos(x, y);
    // The input method's composition window follows the caret, so its text appears where typing
    // goes.
    if (HIMC context = ImmGetContext(window_)) {
        COMPOSITIONFORM form{};
        form.dwStyle = CFS_POINT;
        form.ptCurrentPos = {x, y};
        ImmSetCompositionWindow(context, &form);
        ImmReleaseContext(window_, context);
    }
}

void GbkEditBox::paint() {
    PAINTSTRUCT paint_struct{};
    HDC dc = BeginPaint(window_, &paint_struct);
    RECT client{};
    GetClientRect(window_, &client);
    // Drawn off screen first, so that appends in quick succession do not flicker.
    HDC buffer = CreateCompatibleDC(dc);
    // Both sizes are kept at least 1 for a box shrunk to nothing.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                            std::max<LONG>(1, client.bottom));
    const HGDIOBJ old_bitmap = SelectObject(buffer, bitmap);
    FillRect(buffer, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ old_font = SelectObject(buffer, font_);
    // OPAQUE together with ETO_OPAQUE fills each run's cell in its background colour, so the
    // selection highlight is drawn with the text.
    SetBkMode(buffer, OPAQUE);

    // The selection is drawn only while the box has focus, which matches the repaints on
    // WM_SETFOCUS and WM_KILLFOCUS.
    const bool show_selection = focused_ && document_.has_selection();
    const std::size_t selection_start = document_.selection_start();
    const std::size_t selection_end = document_.selection_end();
    RowPos row = top_;
    // One row is drawn per line_height_, starting at top_, until the client's bottom or until the
    // layout has no further row.
    for (int y = kTopMargin; y < client.bottom; y += line_height_) {
        const std::string_view bytes = layout_.line_bytes(row.line);
        const std::size_t line_start = document_.lines().line_start(document_.text(), row.line);
        const auto [first_byte, end_byte] = layout_.row_span(row);
        std::wstring shown;
        std::vector<INT> advances;
        std::vector<bool> selected;
        for (std::size_t p = first_byte; p < end_byte;) {
            const auto decoded = edit_box::decode_char(bytes, p);
            // A tab is drawn as a blank, while its advance stays the four-blank width of a tab.
            shown.push_back(decoded.code == u'\t' ? L' ' : static_cast<wchar_t>(decoded.code));
            advances.push_back(widths_.width(decoded.code));
            const std::size_t at = line_start + p;
            // Selection is tested per character on text positions: the line's start plus the byte
            // offset.
            selected.push_back(show_selection && at >= selection_start && at < selection_end);
            p += decoded.length;
        }
        // Runs of selected and unselected characters, each in its colours.
        int x = kLeftMargin;
        for (std::size_t first = 0; first < shown.size();) {
            std::size_t last = first;
            int width = 0;
            while (last < shown.size() && selected[last] == selected[first])
                width += advances[last++];
            const bool marked = selected[first];
            SetTextColor(buffer, GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            SetBkColor(buffer, marked ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255));
            RECT cell{x, y, x + width, y + line_height_};
            // Passing the advances makes ExtTextOutW place each character at the widths the layout
            // measured, so the drawn text lines up with the caret and with position_at.
            ExtTextOutW(buffer, x, y, ETO_OPAQUE | ETO_CLIPPED, &cell, shown.data() + first,
                        static_cast<UINT>(last - first), advances.data() + first);
            x += width;
            first = last;
        }
        const RowPos next = layout_.rows_after(row, 1);
        // When rows_after gives back the same row, the text has ended; the loop stops and the rest
        // stays white.
        if (next == row)
            break;
        row = next;
    }
    // The buffer goes to the screen in one copy, and the buffer's old objects are selected back
    // before the bitmap and DC are deleted.
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, old_font);
    SelectObject(buffer, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    EndPaint(window_, &paint_struct);
}

}  // namespace zerlith
