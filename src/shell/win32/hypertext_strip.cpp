/*
 * Shows a row of site links as a child window, in 9-point 宋体 and blue, with the link under the
 * mouse underlined. The GBK link texts are converted for the screen once and measured into
 * places_, which paint, hit-testing and the focus rectangle share. A click opens a link's URL only
 * when the press and the release land on the same link. The arrows move a keyboard focus among the
 * links, and Enter or Space opens the focused one. The strip object belongs to its window and is
 * deleted at WM_NCDESTROY.
 */
#include "shell/win32/hypertext_strip.h"

#include <windowsx.h>

#include <utility>

#include "shell/view/web_browser.h"
#include "shell/win32/fonts.h"
#include "shell/win32/screen_text.h"
#include "shell/win32/window_class.h"

namespace zerlith {

namespace {

constexpr int kLinkPoints = 9;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

}  // namespace

HWND HypertextStrip::create(HWND parent, int id, int x, int y, int width, int height,
                            std::vector<SiteLink> links) {
    // The class is registered once per process through the static initialiser. Its cursor is the
    // arrow, which WM_SETCURSOR swaps for a hand over a link.
    static const bool registered = register_window_class(
        kHypertextStripClassName, LoadCursorW(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    (void)registered;
    HWND window = CreateWindowExW(0, kHypertextStripClassName, L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, x, y, width,
                                  height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
        return nullptr;
    // The strip is attached and subclassed after creation, so the messages of CreateWindowExW
    // never reach it.
    auto* strip = new HypertextStrip(window, std::move(links));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(strip));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HypertextStrip::procedure));
    return window;
}

HypertextStrip* HypertextStrip::of(HWND window) {
    wchar_t name[32] = {};
    if (window == nullptr || GetClassNameW(window, name, 32) == 0 ||
        std::wstring_view(name) != kHypertextStripClassName)
        return nullptr;
    return reinterpret_cast<HypertextStrip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HypertextStrip::HypertextStrip(HWND window, std::vector<SiteLink> links)
    : window_(window),
      links_(std::move(links)),
      font_(song_font_points(kLinkPoints)),
      underlined_(song_font_points(kLinkPoints, true)) {
    // shown_ runs parallel to links_: the same index means the same link.
    for (const SiteLink& link : links_)
        shown_.push_back(gbk_to_screen(link.text));
    lay_out();
}

HypertextStrip::~HypertextStrip() {
    // Both fonts were made in the constructor, and the strip deletes them with itself.
    DeleteObject(font_);
    DeleteObject(underlined_);
}

void HypertextStrip::lay_out() {
    HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font_);
    SIZE blank{};
    // The width of one blank in the same font separates neighbouring links.
    GetTextExtentPoint32W(dc, L" ", 1, &blank);
    places_.clear();
    int x = 0;
    for (const std::wstring& text : shown_) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // Each rectangle starts at the top and is as tall as its text, so a point below the text
        // is on no link.
        places_.push_back({x, 0, x + size.cx, size.cy});
        // E.g. widths of 60 and 40 with a blank of 6 place the links at 0 to 60 and 66 to 106.
        x += size.cx + blank.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
}

int HypertextStrip::link_at(POINT point) const {
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (PtInRect(&places_[i], point))
            return static_cast<int>(i);
    }
    // -1 means no link, and the callers store it as nothing hovered or pressed.
    return -1;
}

void HypertextStrip::set_hovered(int link) {
    if (link == hovered_)
        return;
    hovered_ = link;
    // The repaint erases with the class brush, which clears the old underline.
    InvalidateRect(window_, nullptr, TRUE);
}

void HypertextStrip::paint() {
    PAINTSTRUCT paint_struct{};
    HDC dc = BeginPaint(window_, &paint_struct);
    // TRANSPARENT lets the class brush's button-face colour show behind the text.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLinkColour);
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const HGDIOBJ old = SelectObject(dc, static_cast<int>(i) == hovered_ ? underlined_ : font_);
        TextOutW(dc, places_[i].left, places_[i].top, shown_[i].c_str(),
                 static_cast<int>(shown_[i].size()));
        SelectObject(dc, old);
    }
    // The focus rectangle is drawn only while the strip has focus, around the link whose index
    // focused_ holds.
    if (GetFocus() == window_ && !places_.empty())
        DrawFocusRect(dc, &places_[static_cast<std::size_t>(focused_)]);
    EndPaint(window_, &paint_struct);
}

LRESULT CALLBACK HypertextStrip::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    auto* strip = reinterpret_cast<HypertextStrip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (strip == nullptr)
        return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete strip;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return strip->handle(message, wparam, lparam);
}

LRESULT HypertextStrip::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_MOUSEMOVE: {
            // A TME_LEAVE request ends when WM_MOUSELEAVE arrives, so it is made again on every
            // move to keep the leave notice coming.
            set_hovered(link_at({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}));
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = window_;
            TrackMouseEvent(&track);
            return 0;
        }
        case WM_MOUSELEAVE:
            set_hovered(-1);
            return 0;
        case WM_SETCURSOR:
            if (hovered_ >= 0) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                // Returning TRUE stops DefWindowProcW from setting the class's arrow again.
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: {
            // A click is a press and a release on the same link; the strip holds the mouse
            // in between, so that the release comes here wherever it happens.
            const int link = link_at({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            // A press on a link also moves the keyboard focus to it; a press between links keeps
            // the focused link.
            if (link >= 0)
                focused_ = link;
            SetFocus(window_);
            SetCapture(window_);
            // pressed_ is -1 for a press off any link, so its release opens nothing.
            pressed_ = link;
            return 0;
        }
        case WM_LBUTTONUP: {
            // The press is copied before ReleaseCapture, because the WM_CAPTURECHANGED that
            // ReleaseCapture sends clears pressed_.
            const int pressed = pressed_;
            pressed_ = -1;
            if (GetCapture() == window_)
                ReleaseCapture();
            const int link = link_at({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            if (pressed >= 0 && link == pressed)
                open_web_page(links_[static_cast<std::size_t>(link)].url);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window took the mouse between press and release: no click.
            pressed_ = -1;
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // A focus change repaints the strip to draw or remove the focus rectangle.
            InvalidateRect(window_, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE: {
            // The arrows step between the links and Enter opens one; Tab leaves the strip.
            const auto* msg = reinterpret_cast<const MSG*>(lparam);
            const bool enter =
                msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
            // DLGC_WANTMESSAGE for Enter alone keeps Enter from the dialog, so its WM_KEYDOWN
            // comes here.
            return DLGC_WANTARROWS | (enter ? DLGC_WANTMESSAGE : 0);
        }
        case WM_KEYDOWN:
            // With no links the keys go to DefWindowProcW, since focused_ would have no link to
            // index.
            if (links_.empty())
                break;
            if (wparam == VK_LEFT || wparam == VK_RIGHT) {
                const int count = static_cast<int>(links_.size());
                // Adding count - 1 steps left without a negative remainder. E.g. with 3 links,
                // Left from 0 gives (0 + 2) % 3 = 2, wrapping round to the last link.
                focused_ = (focused_ + (wparam == VK_RIGHT ? 1 : count - 1)) % count;
                InvalidateRect(window_, nullptr, TRUE);
                return 0;
            }
            if (wparam == VK_RETURN || wparam == VK_SPACE) {
                // Enter and Space open the focused link's URL.
                open_web_page(links_[static_cast<std::size_t>(focused_)].url);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace zerlith
