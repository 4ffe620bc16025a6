// 延时组合框 in the real Win32 window under Wine, driven through the steps of the shared table
// of cases (tests/shell/delay_box_cases.h), which the Qt window's test runs too.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "delay_box_cases.h"
#include "input.h"
#include "shell/win32/main_window.h"
#include "shell/win32/screen_text.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {
namespace {

using delay_box::DelayCase;
using delay_box::Do;
using delay_box::Key;
using delay_box::Step;

UINT virtual_key(Key key) {
    switch (key) {
        case Key::Up:
            return VK_UP;
        case Key::Down:
            return VK_DOWN;
        case Key::PageUp:
            return VK_PRIOR;
        case Key::PageDown:
            return VK_NEXT;
        case Key::Return:
            return VK_RETURN;
        case Key::Escape:
            return VK_ESCAPE;
        case Key::Tab:
            return VK_TAB;
    }
    return 0;
}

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
    bool dropped() const { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0) != FALSE; }
    void set_shown(const Text& text) { window.view().set_control_text(Control::延时组合框, text); }
    Text shown() { return window.view().read_control_text(Control::延时组合框); }
    bool list_open() const { return dropped(); }

    bool perform(const Step& step) {
        switch (step.what) {
            case Do::FocusBox:
                SetFocus(field);
                return GetFocus() == field;
            case Do::FocusElsewhere:
                SetFocus(domain_list);
                return GetFocus() == domain_list;
            case Do::Type:
                // The table types digits, whose virtual keys are their characters.
                for (const char* c = step.text; *c != '\0'; ++c)
                    testing::press_key(main, static_cast<UINT>(*c));
                return true;
            case Do::Press:
                testing::press_key(main, virtual_key(step.key));
                return true;
            case Do::Wheel: {
                POINT at = testing::centre_of(field);
                ClientToScreen(field, &at);
                PostMessageW(field, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA * step.number),
                             MAKELPARAM(at.x, at.y));
                testing::run_queued(main);
                return true;
            }
            case Do::OpenList:
                SetFocus(field);
                testing::press_key(main, VK_F4);
                return dropped();
            case Do::ClickItem: {
                RECT item{};
                if (!dropped() ||
                    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(step.number),
                                 reinterpret_cast<LPARAM>(&item)) == LB_ERR)
                    return false;
                testing::click(main, list,
                               {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
                return !dropped();
            }
            case Do::ClickElsewhere:
                testing::click(main, domain_list, testing::centre_of(domain_list));
                return !dropped();
        }
        return false;
    }
};

class Win32DelayBoxActions : public ::testing::TestWithParam<DelayCase> {};

TEST_P(Win32DelayBoxActions, RaiseAPickOnlyForAPick) {
    Window w;
    ASSERT_TRUE(w.ready());
    delay_box::play(w, GetParam());
}

INSTANTIATE_TEST_SUITE_P(UserActions, Win32DelayBoxActions,
                         ::testing::ValuesIn(delay_box::delay_cases()), delay_box::case_name);

}  // namespace
}  // namespace zerlith
