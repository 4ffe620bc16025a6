// The Win32 main window against the window model: every control's class, style, parent,
// place, size and text, the window's frame and size, the fonts, the status colour, the hand
// pointer and the tips, in-process under Wine (its events: main_window_events_test.cpp).

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "main_window_fixture.h"
#include "shell/model/site_links.h"
#include "shell/model/window_model.h"
#include "shell/model/window_texts.h"
#include "shell/win32/balloon_tooltip.h"
#include "shell/win32/gbk_edit_box.h"
#include "shell/win32/hypertext_strip.h"
#include "shell/win32/screen_text.h"

namespace zerlith {
namespace {

// Reads the class name into 64 characters, so a name of 64 or more comes back cut to 63 and fails
// the comparison with the table's class names.
std::wstring class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The text is read into 256 characters, so any text of 256 characters or more comes back cut to
// 255.
std::wstring text_of(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// A control's place in its parent's client area.
RECT place_of(HWND window) {
    // GetWindowRect gives screen coordinates. MapWindowPoints, with no source window, treats the
    // rectangle's two corners as screen points and moves them into the parent's client
    // coordinates. The cast works because a RECT is two POINTs in a row.
    RECT place{};
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// WM_GETFONT returns the handle the control was given. If it returns null, GetObjectW fills
// nothing and the zeroed LOGFONTW makes the face and height checks fail.
LOGFONTW font_of(HWND window) {
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof font, &font);
    return font;
}

// One row of the control table. Each bit in `style` must be set and each bit in `no_style` must be
// clear. `ex_style` is only checked for set bits, so extended bits it leaves out may be either
// way.
struct ExpectedControl {
    Control control;
    std::wstring window_class;
    DWORD style;     // bits that must be set
    DWORD no_style;  // bits that must be clear
    DWORD ex_style;  // extended bits that must be set
    std::wstring text;
};

// Holds one row per control of the window model; EveryControlMatchesTheControlTable checks that
// the counts agree. Texts from the model are in GBK and go through gbk_to_screen before they are
// compared with the window text.
std::vector<ExpectedControl> expected_controls() {
    const WindowTexts& texts = window_texts();
    const DWORD shown = WS_CHILD | WS_VISIBLE;
    // A zero style can't be tested as a set bit, so the button rows keep the push-button kind by
    // listing BS_DEFPUSHBUTTON under `no_style`.
    const DWORD caption_button =
        shown | WS_TABSTOP | BS_MULTILINE | BS_CENTER | BS_VCENTER;  // BS_PUSHBUTTON is 0
    // clang-format off
    return {
        {Control::多行编辑框,     kGbkEditClassName,        shown | WS_TABSTOP | WS_VSCROLL, 0,          WS_EX_CLIENTEDGE, L""},
        {Control::状态框,         L"Edit",                  shown | WS_TABSTOP | ES_AUTOHSCROLL, WS_BORDER | ES_MULTILINE, 0, L""},
        {Control::气球提示框,     L"Static",                WS_CHILD,                        WS_VISIBLE, 0,                L""},
        {Control::简单超文本框1,  kHypertextStripClassName, shown | WS_TABSTOP,              WS_BORDER,  0,                L""},
        {Control::分组框5,        L"Button",                shown | BS_GROUPBOX,             0,          0,                L""},
        {Control::延时组合框,     L"ComboBox",              shown | WS_TABSTOP | CBS_DROPDOWN, CBS_SORT, 0,                L""},
        {Control::标签1,          L"Static",                shown | SS_CENTERIMAGE,          WS_TABSTOP, 0,                gbk_to_screen(texts.delay_label)},
        {Control::多行按钮,       L"Button",                caption_button,                  BS_DEFPUSHBUTTON, 0,          gbk_to_screen(texts.batch_button)},
        {Control::多行域名编辑框, kGbkEditClassName,        shown | WS_TABSTOP | WS_VSCROLL, 0,          WS_EX_CLIENTEDGE, L""},
        {Control::分组框3,        L"Button",                shown | BS_GROUPBOX,             0,          0,                L""},
        {Control::标签,           L"Static",                shown | SS_CENTERIMAGE,          WS_TABSTOP, 0,                gbk_to_screen(texts.domain_label)},
        {Control::域名编辑框,     L"Edit",                  shown | WS_TABSTOP | ES_AUTOHSCROLL, ES_MULTILINE, WS_EX_CLIENTEDGE, gbk_to_screen(sample_domain())},
        {Control::pr编辑框,       kGbkEditClassName,        shown | WS_TABSTOP | WS_VSCROLL, 0,          WS_EX_CLIENTEDGE, L""},
        {Control::pr按钮,         L"Button",                caption_button,                  BS_DEFPUSHBUTTON, 0,          gbk_to_screen(texts.pr_button)},
        {Control::分组框1,        L"Button",                shown | BS_GROUPBOX,             0,          0,                L""},
        {Control::分组框2,        L"Button",                shown | BS_GROUPBOX,             0,          0,                L""},
        {Control::分组框4,        L"Button",                shown | BS_GROUPBOX,             0,          0,                L""},
    };
    // clang-format on
}

TEST_F(Win32MainWindowTest, TheWindowHasAFixedFrameACaptionAndTheOuterSize) {
    HWND window = window_->window();
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    // WS_VISIBLE must be clear here because the fixture builds the window without showing it; only
    // show_centred shows it.
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_VISIBLE), 0u);
    EXPECT_EQ(text_of(window), gbk_to_screen(window_texts().title));
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, kOuterSize.width);
    EXPECT_EQ(outer.bottom - outer.top, kOuterSize.height);
    // The client area is what the frame of this style leaves of the outer size.
    RECT client{};
    GetClientRect(window, &client);
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // FALSE for the menu argument agrees with GetMenu returning null below. A menu bar would make
    // the adjusted height larger than the outer height.
    AdjustWindowRectEx(&client, style, FALSE, ex_style);
    EXPECT_EQ(client.right - client.left, kOuterSize.width);
    EXPECT_EQ(client.bottom - client.top, kOuterSize.height);
    // The class background brush must be the system button-face brush itself, not a brush of the
    // same colour.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)),
              GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0u);
    EXPECT_EQ(GetMenu(window), nullptr);
}

// Each edge is half the leftover screen, cut to an integer. For example, a 1024-pixel-wide screen
// and a 601-pixel-wide window give (1024 - 601) / 2 = 211, and the half pixel is dropped.
TEST_F(Win32MainWindowTest, ShownCentredByTheIntegerRule) {
    window_->show_centred();
    RECT outer{};
    GetWindowRect(window_->window(), &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - kOuterSize.width) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - kOuterSize.height) / 2);
    EXPECT_TRUE(IsWindowVisible(window_->window()));
}

TEST_F(Win32MainWindowTest, EveryControlMatchesTheControlTable) {
    const auto expected = expected_controls();
    // With the counts equal and one row per control, each model control is checked exactly once by
    // the loop.
    ASSERT_EQ(expected.size(), window_model().size());
    for (const ExpectedControl& row : expected) {
        SCOPED_TRACE(control_name(row.control));
        HWND window = control(row.control);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(class_of(window), row.window_class);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
        const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
        // Masking with the row's bits checks only those bits; any bit the row doesn't name can be
        // set.
        EXPECT_EQ(style & row.style, row.style);
        EXPECT_EQ(style & row.no_style, 0u);
        EXPECT_EQ(ex_style & row.ex_style, row.ex_style);
        // The status line must have no sunken client edge, and its row also forbids WS_BORDER, so
        // it is drawn with no frame.
        if (row.control == Control::状态框) {
            EXPECT_EQ(ex_style & WS_EX_CLIENTEDGE, 0u);
        }
        EXPECT_EQ(text_of(window), row.text);

        const ControlModel& model =
            *std::find_if(window_model().begin(), window_model().end(),
                          [&](const ControlModel& each) { return each.control == row.control; });
        // A model control without a parent sits directly on the main window; with one, it must be
        // a child of that control's window, such as a group box.
        EXPECT_EQ(GetParent(window), model.parent ? control(*model.parent) : window_->window());
        // The place is compared in the parent's client coordinates, so a control inside a group
        // box is measured from the box, not from the window.
        const RECT place = place_of(window);
        EXPECT_EQ(place.left, model.place.x);
        EXPECT_EQ(place.top, model.place.y);
        EXPECT_EQ(place.right - place.left, model.place.width);
        EXPECT_EQ(place.bottom - place.top, model.place.height);
    }
}

TEST_F(Win32MainWindowTest, EachParentStacksItsControlsInTheTabOrder) {
    // From the top of each parent's stacking order to its bottom.
    const struct {
        HWND parent;
        std::vector<Control> top_to_bottom;
    } parents[] = {
        {window_->window(),
         {Control::域名编辑框, Control::pr按钮, Control::pr编辑框, Control::分组框3,
          Control::多行编辑框, Control::分组框5, Control::标签, Control::分组框1,
          Control::分组框2}},
        {control(Control::分组框3),
         {Control::多行域名编辑框, Control::延时组合框, Control::多行按钮, Control::标签1,
          Control::气球提示框, Control::分组框4}},
        {control(Control::分组框5), {Control::简单超文本框1, Control::状态框}},
    };
    for (const auto& row : parents) {
        std::vector<HWND> expected;
        for (const Control each : row.top_to_bottom)
            expected.push_back(control(each));
        std::vector<HWND> stacked;
        // GW_CHILD gives the top child in the stacking order and GW_HWNDNEXT steps down. Comparing
        // whole vectors checks both the order and that a parent has no extra children.
        for (HWND child = GetWindow(row.parent, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
            stacked.push_back(child);
        // The first control of a row names the parent in the failure message.
        EXPECT_EQ(stacked, expected) << control_name(row.top_to_bottom.front());
    }
}

TEST_F(Win32MainWindowTest, TheDelayBoxHoldsTheTenItemsUnpickedAndOpensTo160Pixels) {
    HWND box = control(Control::延时组合框);
    const auto& items = window_texts().delay_items;
    ASSERT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        wchar_t item[32] = {};
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        EXPECT_EQ(std::wstring(item), gbk_to_screen(items[i]));
    }
    // CB_ERR from CB_GETCURSEL means no item is picked, so the box starts empty.
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), CB_ERR);
    // Opened, the list hangs under the closed box and the two together take at most 160
    // pixels (the list shrinks to its ten items when they need less).
    window_->show_centred();
    RECT closed{};
    GetWindowRect(box, &closed);
    // The list is dropped, measured and closed again before the checks, so an assertion failure
    // does not leave it open.
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(box, &info));
    RECT list{};
    GetWindowRect(info.hwndList, &list);
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(list.top, closed.bottom);
    // This measures from the closed box's top to the list's bottom. For example, a 22-pixel box
    // with a 138-pixel list reaches exactly 160 and passes.
    EXPECT_LE(list.bottom - closed.top, kDelayBoxWithListHeight);
    EXPECT_GT(list.bottom - list.top, 0);
}

TEST_F(Win32MainWindowTest, ButtonsAndLabelsUseSongAtTheirCharacterHeights) {
    const struct {
        Control control;
        int pixels;
    } fonts[] = {
        {Control::pr按钮, kButtonFontPixels},
        {Control::多行按钮, kButtonFontPixels},
        {Control::标签, kDomainLabelFontPixels},
        {Control::标签1, kDelayLabelFontPixels},
    };
    for (const auto& row : fonts) {
        SCOPED_TRACE(control_name(row.control));
        const LOGFONTW font = font_of(control(row.control));
        EXPECT_EQ(std::wstring(font.lfFaceName), L"宋体");
        // A negative lfHeight asks for the character height in pixels without internal leading, so
        // -row.pixels means that exact character height.
        EXPECT_EQ(font.lfHeight, -row.pixels);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        // The font the system gives for 宋体 has a glyph for every character of the text.
        HWND window = control(row.control);
        const std::wstring text = text_of(window);
        HDC dc = GetDC(window);
        // The control's own font is put into the device context and the old object is put back
        // before the DC is released, so the control's DC is left as it was.
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
        std::vector<WORD> glyphs(text.size());
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}), 0);
    }
}

TEST_F(Win32MainWindowTest, TheStatusLineIsDarkRedOnTheButtonFace) {
    HWND status = control(Control::状态框);
    HDC dc = GetDC(status);
    // Sends the message the edit sends to its parent before painting, then reads what the parent's
    // handler set on the DC and the brush it returned.
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(status), WM_CTLCOLOREDIT,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(status)));
    EXPECT_EQ(GetTextColor(dc), RGB(191, 0, 0));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(brush, GetSysColorBrush(COLOR_BTNFACE));
    ReleaseDC(status, dc);
}

TEST_F(Win32MainWindowTest, TheButtonsShowTheHandPointer) {
    for (const Control button : {Control::pr按钮, Control::多行按钮}) {
        // The arrow is set first, so a hand afterwards can only come from the button's handling of
        // WM_SETCURSOR.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        SendMessageW(control(button), WM_SETCURSOR, reinterpret_cast<WPARAM>(control(button)),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << control_name(button);
    }
}

TEST_F(Win32MainWindowTest, TheStripShowsTheFiveLinksInOrder) {
    const HypertextStrip* strip = HypertextStrip::of(control(Control::简单超文本框1));
    ASSERT_NE(strip, nullptr);
    const auto& places = strip->link_places();
    ASSERT_EQ(places.size(), strip_links().size());
    for (std::size_t i = 1; i < places.size(); ++i)
        EXPECT_GT(places[i].left, places[i - 1].right);  // one blank between two links
    // The first link's middle height is used for the third link, so the check relies on all the
    // links lying on one line.
    const LONG middle = (places[0].top + places[0].bottom) / 2;
    SendMessageW(control(Control::简单超文本框1), WM_MOUSEMOVE, 0,
                 MAKELPARAM((places[2].left + places[2].right) / 2, middle));
    EXPECT_EQ(strip->hovered_link(), 2);
    SendMessageW(control(Control::简单超文本框1), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(strip->hovered_link(), -1);
    // The arrows step through the links, round at either end.
    EXPECT_EQ(strip->focused_link(), 0);
    SendMessageW(control(Control::简单超文本框1), WM_KEYDOWN, VK_LEFT, 0);
    // With five links, Left from link 0 wraps to link 4. Two Rights then go 4 to 0 to 1.
    EXPECT_EQ(strip->focused_link(), 4);
    SendMessageW(control(Control::简单超文本框1), WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(control(Control::简单超文本框1), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(strip->focused_link(), 1);
}

TEST_F(Win32MainWindowTest, TipsShowAfter600MsForThreeSecondsAndASecondReplacesTheFirst) {
    HWND tips = window_->tips().window();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(class_of(tips), std::wstring(TOOLTIPS_CLASSW));
    EXPECT_NE(GetWindowLongPtrW(tips, GWL_STYLE) & TTS_BALLOON, 0);
    // The delays are in milliseconds: 600 before a tip shows and 3000 before it hides.
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 600);
    // Also from one control's tip to the next.
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 600);
    EXPECT_EQ(SendMessageW(tips, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 3000);
    ViewOperations& view = window_->view();
    EXPECT_TRUE(view.add_tooltip(Control::标签1, system_text("第一"), -1));
    EXPECT_TRUE(view.add_tooltip(Control::标签1, system_text("第二"), -1));
    // The second add_tooltip on the same control replaces the first tip's text, so the tool count
    // stays at one.
    EXPECT_EQ(window_->tips().tip_of(control(Control::标签1)), L"第二");
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
}

}  // namespace
}  // namespace zerlith
