// 延时组合框 in the real Win32 window under Wine, played through the shared table of cases
// (tests/shell/delay_box_cases.h, delay_box_play.h), which the Qt window's test plays too:
// this gives only how Win32 presses the keys, turns the wheel and clicks.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "delay_box_play.h"
#include "input.h"
#include "shell/win32/main_window.h"
#include "shell/win32/screen_text.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {
namespace {

using delay_box::Key;

// The virtual keys in the order of Key.
constexpr std::array<UINT, delay_box::kKeyCount> kVirtualKeys = {
    VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_RETURN, VK_ESCAPE, VK_TAB};

struct Window {
    UiThread ui;
    MainWindow window{ui, nullptr};
    HWND main = window.window();
    HWND box = window.control(Control::延时组合框);
    HWND domain_list = window.control(Control::多行域名编辑框);
    HWND field = nullptr;
    HWND list = nullptr;
    std::vector<Text> picks;

    Window() {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (GetComboBoxInfo(box, &info)) {
            field = info.hwndItem;
            list = info.hwndList;
        }
        window.set_handlers({
            .box_changed = nullptr,
            .delay_picked =
                [this] { picks.push_back(window.view().read_control_text(Control::延时组合框)); },
            .destroyed = nullptr,
        });
        window.make_events_live();
        window.show_centred();
    }
    bool ready() const { return window.built() && field != nullptr && list != nullptr; }
    void set_shown(const Text& text) { window.view().set_control_text(Control::延时组合框, text); }
    Text shown() { return window.view().read_control_text(Control::延时组合框); }
    bool list_open() const { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0) != FALSE; }
    // Each step runs the messages it queued through the program's loop step.
    void settle() {}

    bool focus_box() {
        SetFocus(field);
        return GetFocus() == field;
    }
    bool focus_elsewhere() {
        SetFocus(domain_list);
        return GetFocus() == domain_list;
    }
    bool type(const char* text) {
        // The table types digits, whose virtual keys are their characters.
        for (const char* c = text; *c != '\0'; ++c)
            testing::press_key(main, static_cast<UINT>(*c));
        return true;
    }
    bool press(Key key) {
        testing::press_key(main, delay_box::toolkit_key(kVirtualKeys, key));
        return true;
    }
    bool turn_wheel(int notches) {
        POINT at = testing::centre_of(field);
        ClientToScreen(field, &at);
        PostMessageW(field, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA * notches),
                     MAKELPARAM(at.x, at.y));
        testing::run_queued(main);
        return true;
    }
    bool open_list() {
        SetFocus(field);
        testing::press_key(main, VK_F4);
        return list_open();
    }
    bool click_item(int index) {
        RECT item{};
        if (!list_open() || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            return false;
        testing::click(main, list, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        return !list_open();
    }
    bool click_elsewhere() {
        testing::click(main, domain_list, testing::centre_of(domain_list));
        return !list_open();
    }
};

ZERLITH_DELAY_BOX_TESTS(Win32DelayBoxActions, Window);

}  // namespace
}  // namespace zerlith
