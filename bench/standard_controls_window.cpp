// What Wine costs to start a window like the main window when none of the program's own code
// runs: the same class, style, size, icon and manifest (common controls 6), and in the places
// of the window model the same seventeen controls as the system's standard ones (group boxes,
// labels and buttons in 宋体 at the same heights, single-line edits, the combo box with its ten
// delays, the system's multi-line edit where the program has its own box, a label in 宋体 of
// 9 points for the strip of links), the balloon tips on the same controls, shown centred with
// the focus in the domain box, painted, and a message loop. No file is read.
// win32_startup_bench starts it beside zerlith.exe and minimal_window.exe, so that the
// program's own share of its start-up is seen apart from what Wine costs for such a window.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <string>

#include "resources.h"  // the icon's id in zerlith.rc
#include "shell/model/site_links.h"
#include "shell/model/tip_table.h"
#include "shell/model/window_model.h"
#include "shell/model/window_texts.h"

namespace {

using zerlith::Control;
using zerlith::ControlKind;
using zerlith::ControlModel;

constexpr int kLinkPoints = 9;

std::wstring wide(const zerlith::Text& gbk) {
    const int size =
        MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), text.data(), size);
    return text;
}

HFONT song_font(int pixels) {
    LOGFONTW font{};
    font.lfHeight = -pixels;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = GB2312_CHARSET;
    std::wcscpy(font.lfFaceName, L"宋体");
    return CreateFontIndirectW(&font);
}

HFONT gui_font() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

const ControlModel& model_of(Control control) {
    return *std::find_if(zerlith::window_model().begin(), zerlith::window_model().end(),
                         [control](const ControlModel& each) { return each.control == control; });
}

// A group box draws its frame alone; the window, which clips its children out of its own
// painting, leaves the inside to it.
LRESULT CALLBACK group_box_procedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                     DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        RECT inside{};
        GetClientRect(window, &inside);
        FillRect(reinterpret_cast<HDC>(w), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return DefSubclassProc(window, message, w, l);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

struct Built {
    std::array<HWND, 17> controls{};
    HWND& operator[](Control control) { return controls[static_cast<std::size_t>(control)]; }
};

std::wstring link_line() {
    std::wstring line;
    for (const zerlith::SiteLink& link : zerlith::strip_links())
        line += wide(link.text) + L" ";
    return line;
}

HWND make(const ControlModel& model, HWND parent, HINSTANCE instance) {
    const zerlith::WindowTexts& texts = zerlith::window_texts();
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    const auto& place = model.place;
    const auto create = [&](DWORD ex_style, const wchar_t* window_class, const std::wstring& text,
                            DWORD style, int height, HFONT font) {
        HWND made = CreateWindowExW(ex_style, window_class, text.c_str(), style, place.x, place.y,
                                    place.width, height, parent, nullptr, instance, nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    };
    switch (model.kind) {
        case ControlKind::MultiLineEdit:
            return create(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                          child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
                          place.height, gui_font());
        case ControlKind::SingleLineEdit: {
            const bool domain = model.control == Control::域名编辑框;
            return create(domain ? WS_EX_CLIENTEDGE : 0, WC_EDITW,
                          domain ? wide(zerlith::sample_domain()) : L"",
                          child | WS_TABSTOP | ES_AUTOHSCROLL, place.height, gui_font());
        }
        case ControlKind::Button:
            return create(
                0, WC_BUTTONW,
                wide(model.control == Control::pr按钮 ? texts.pr_button : texts.batch_button),
                child | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, place.height,
                song_font(zerlith::kButtonFontPixels));
        case ControlKind::ComboBox: {
            HWND box = create(0, WC_COMBOBOXW, L"", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
                              zerlith::kDelayBoxWithListHeight, gui_font());
            for (const zerlith::Text& item : texts.delay_items)
                SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(item).c_str()));
            return box;
        }
        case ControlKind::Label: {
            const bool domain = model.control == Control::标签;
            return create(0, WC_STATICW, wide(domain ? texts.domain_label : texts.delay_label),
                          child | SS_CENTERIMAGE | SS_NOPREFIX, place.height,
                          song_font(domain ? zerlith::kDomainLabelFontPixels
                                           : zerlith::kDelayLabelFontPixels));
        }
        case ControlKind::GroupBox: {
            HWND box = create(WS_EX_CONTROLPARENT, WC_BUTTONW, L"",
                              child | BS_GROUPBOX | WS_CLIPCHILDREN, place.height, gui_font());
            SetWindowSubclass(box, group_box_procedure, 1, 0);
            return box;
        }
        case ControlKind::BalloonTooltip:
            return create(0, WC_STATICW, L"", WS_CHILD, place.height, gui_font());
        case ControlKind::Hypertext: {
            HDC screen = GetDC(nullptr);
            const int pixels = MulDiv(kLinkPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
            ReleaseDC(nullptr, screen);
            return create(0, WC_STATICW, link_line(), child | WS_TABSTOP | SS_NOPREFIX,
                          place.height, song_font(pixels));
        }
    }
    return nullptr;
}

HWND make_tips(HWND owner, HINSTANCE instance, Built& built) {
    HWND tips = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
        WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOFADE | TTS_NOANIMATE,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance,
        nullptr);
    const auto& texts = zerlith::window_texts().tips;
    for (std::size_t i = 0; i < zerlith::kTipControls.size(); ++i) {
        const std::wstring text = wide(texts[i]);
        HWND tool = built[zerlith::kTipControls[i]];
        // The combo box's edit field takes the pointer over most of the box.
        for (HWND each : {tool, FindWindowExW(tool, nullptr, WC_EDITW, nullptr)}) {
            if (each == nullptr)
                continue;
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = owner;
            info.uId = reinterpret_cast<UINT_PTR>(each);
            info.lpszText = const_cast<wchar_t*>(text.c_str());
            SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
    return tips;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX common{};
    common.dwSize = sizeof common;
    common.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&common);

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ZERLITH_PROGRAM_ICON));
    window_class.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(ZERLITH_PROGRAM_ICON), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = L"StandardControlsWindow";
    if (RegisterClassExW(&window_class) == 0)
        return 1;
    HWND window =
        CreateWindowExW(0, L"StandardControlsWindow", wide(zerlith::window_texts().title).c_str(),
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, zerlith::kOuterSize.width,
                        zerlith::kOuterSize.height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;

    // In the order of the model, whose first control lies on top of those after it; a group
    // box just before the first control on it.
    Built built;
    const auto build = [&](const auto& self, const ControlModel& model) -> HWND {
        if (built[model.control] == nullptr) {
            HWND parent = model.parent ? self(self, model_of(*model.parent)) : window;
            built[model.control] = make(model, parent, instance);
        }
        return built[model.control];
    };
    for (const ControlModel& model : zerlith::window_model())
        build(build, model);
    make_tips(window, instance, built);
    SetWindowTextW(built[Control::状态框], wide(zerlith::window_texts().started).c_str());

    RECT outer{};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetFocus(built[Control::域名编辑框]);

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
