#include "shell/win32/balloon_tooltip.h"

#include <commctrl.h>

#include <iterator>
#include <string>

#include "shell/win32/screen_text.h"

namespace zerlith {

namespace {

// Wide enough for the longest tip on one line; a tip's CR LF breaks its line.
constexpr int kTipMaxWidth = 400;

TTTOOLINFOW tool_info(HWND owner, HWND tool) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    return info;
}

// The edit field of a drop-down combo box takes the pointer over most of the box.
HWND edit_field_of(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    if (std::wstring_view(name) != WC_COMBOBOXW)
        return nullptr;
    // Its child of class Edit (GetComboBoxInfo is documented from Windows Vista on).
    return FindWindowExW(control, nullptr, WC_EDITW, nullptr);
}

}  // namespace

BalloonTooltip::BalloonTooltip(HWND owner)
    : owner_(owner),
      tooltip_(CreateWindowExW(
          WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
          WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOFADE | TTS_NOANIMATE,
          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
          GetModuleHandleW(nullptr), nullptr)) {
    if (tooltip_ == nullptr)
        return;
    // The pointer rests 600 ms on a control before its tip shows, also when it comes from
    // another control whose tip was showing (the reshow delay, otherwise a fifth of the
    // double-click time).
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(kTipShowDelayMs, 0));
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(kTipShowDelayMs, 0));
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kTipShownMs, 0));
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
}

BalloonTooltip::~BalloonTooltip() {
    if (tooltip_ != nullptr && IsWindow(tooltip_))
        DestroyWindow(tooltip_);
}

bool BalloonTooltip::add_tool(HWND tool, const std::wstring& text) {
    TTTOOLINFOW info = tool_info(owner_, tool);
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    return SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
}

bool BalloonTooltip::add_tip(HWND control, const Text& tip, int icon) {
    (void)icon;  // -1, no icon: a balloon without a title shows none
    if (tooltip_ == nullptr || control == nullptr)
        return false;
    const std::wstring text = gbk_to_screen(tip);
    bool added = add_tool(control, text);
    if (HWND field = edit_field_of(control))
        added = add_tool(field, text) && added;
    return added;
}

std::wstring BalloonTooltip::tip_of(HWND control) const {
    wchar_t buffer[1024] = {};
    TTTOOLINFOW info = tool_info(owner_, control);
    info.lpszText = buffer;
    SendMessageW(tooltip_, TTM_GETTEXTW, std::size(buffer), reinterpret_cast<LPARAM>(&info));
    return buffer;
}

}  // namespace zerlith
