// The Win32 main window under the user's keys and clicks, in-process under Wine: the link
// strip opens a link only for a press and a release on that link, and neither button becomes
// the default button whichever way the focus reaches it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "input.h"
#include "shell/model/site_links.h"
#include "shell/model/window_model.h"
#include "shell/view/web_browser.h"
#include "shell/win32/hypertext_strip.h"
#include "shell/win32/main_window.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {
namespace {

class Win32MainWindowInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_web_page_opener([this](const Text& url) { opened_.push_back(url); });
        window_ = std::make_unique<MainWindow>(ui_, nullptr);
        ASSERT_TRUE(window_->built());
        window_->show_centred();
    }
    void TearDown() override {
        window_.reset();
        set_web_page_opener({});
    }

    HWND main() const { return window_->window(); }
    HWND control(Control control) const { return window_->control(control); }

    UiThread ui_;
    std::unique_ptr<MainWindow> window_;
    std::vector<Text> opened_;
};

// Where a press or a release happens on the strip: on a link, on the strip past the links, or
// outside it (over 状态框); nowhere for a press that happened elsewhere.
enum class At { Nowhere, Link0, Link1, Link2, Background, Outside };

struct StripCase {
    const char* name;
    At press;
    At release;
    std::vector<int> opened;  // the links opened, by number
};

void PrintTo(const StripCase& c, std::ostream* out) {
    *out << c.name;
}

class Win32StripClicks : public Win32MainWindowInputTest,
                         public ::testing::WithParamInterface<StripCase> {
  protected:
    // The window under the pointer at `at`, and the point in its client area.
    std::pair<HWND, POINT> place(At at) const {
        HWND strip = control(Control::简单超文本框1);
        const auto& links = HypertextStrip::of(strip)->link_places();
        const auto middle = [](const RECT& r) {
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        switch (at) {
            case At::Link0:
            case At::Link1:
            case At::Link2:
                return {strip, middle(links[static_cast<std::size_t>(at) - 1])};
            case At::Background: {
                RECT client{};
                GetClientRect(strip, &client);
                return {strip, {client.right - 1, client.bottom / 2}};
            }
            case At::Outside:
            case At::Nowhere:
                break;
        }
        HWND status = control(Control::状态框);
        return {status, testing::centre_of(status)};
    }
};

TEST_P(Win32StripClicks, OpenALinkOnlyForAPressAndAReleaseOnIt) {
    const StripCase& c = GetParam();
    if (c.press != At::Nowhere) {
        const auto [over, point] = place(c.press);
        testing::mouse_button(main(), WM_LBUTTONDOWN, over, point);
    }
    const auto [over, point] = place(c.release);
    testing::mouse_button(main(), WM_LBUTTONUP, over, point);
    std::vector<Text> expected;
    for (const int link : c.opened)
        expected.push_back(strip_links()[static_cast<std::size_t>(link)].url);
    EXPECT_EQ(opened_, expected);
    EXPECT_EQ(GetCapture(), nullptr);
}

const StripCase kStripCases[] = {
    {"press and release on a link", At::Link2, At::Link2, {2}},
    {"press on one link, release on another", At::Link0, At::Link1, {}},
    {"press on the background, release on a link", At::Background, At::Link1, {}},
    {"a release on a link with no press on the strip", At::Nowhere, At::Link0, {}},
    {"press on a link, release outside the strip", At::Link1, At::Outside, {}},
    {"press on a link, release on the background", At::Link1, At::Background, {}},
};

INSTANTIATE_TEST_SUITE_P(Presses, Win32StripClicks, ::testing::ValuesIn(kStripCases),
                         [](const ::testing::TestParamInfo<StripCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(Win32MainWindowInputTest, TheStripHoldsTheMouseFromPressToRelease) {
    HWND strip = control(Control::简单超文本框1);
    const RECT link = HypertextStrip::of(strip)->link_places()[3];
    const POINT on_link{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
    testing::mouse_button(main(), WM_LBUTTONDOWN, strip, on_link);
    EXPECT_EQ(GetCapture(), strip);
    // Away from the strip and back: the release on the link is still a click.
    PostMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-50, 5));
    testing::run_queued(main());
    testing::mouse_button(main(), WM_LBUTTONUP, strip, on_link);
    EXPECT_EQ(opened_, std::vector<Text>{strip_links()[3].url});
}

TEST_F(Win32MainWindowInputTest, TheClickThatClosesTheDelayListOpensNoLink) {
    HWND box = control(Control::延时组合框);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(box, &info));
    SetFocus(info.hwndItem);
    testing::press_key(main(), VK_F4);
    ASSERT_TRUE(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    HWND strip = control(Control::简单超文本框1);
    const RECT link = HypertextStrip::of(strip)->link_places()[1];
    testing::click(main(), strip, {(link.left + link.right) / 2, (link.top + link.bottom) / 2});
    EXPECT_FALSE(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(opened_.empty());
}

// Neither button has the default push button's style, nor says it is the default.
::testing::AssertionResult no_default_button(const MainWindow& window, const char* after) {
    for (const Control button : {Control::pr按钮, Control::多行按钮}) {
        HWND each = window.control(button);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(each, GWL_STYLE));
        const auto code = SendMessageW(each, WM_GETDLGCODE, 0, 0);
        if ((style & BS_TYPEMASK) != BS_PUSHBUTTON || (code & DLGC_DEFPUSHBUTTON) != 0)
            return ::testing::AssertionFailure()
                   << control_name(button) << " is the default button after " << after;
    }
    const LRESULT default_id = SendMessageW(window.window(), DM_GETDEFID, 0, 0);
    if (HIWORD(default_id) == DC_HASDEFID)
        return ::testing::AssertionFailure() << "the window names a default after " << after;
    return ::testing::AssertionSuccess();
}

TEST_F(Win32MainWindowInputTest, NeitherButtonIsTheDefaultButtonHoweverTheFocusMoves) {
    const HWND buttons[] = {control(Control::pr按钮), control(Control::多行按钮)};
    // Tab round the window twice: every control with a tab stop, both buttons among them.
    SetFocus(control(Control::域名编辑框));
    int buttons_reached = 0;
    for (int i = 0; i < 24; ++i) {
        testing::press_key(main(), VK_TAB);
        for (HWND button : buttons)
            buttons_reached += GetFocus() == button ? 1 : 0;
        ASSERT_TRUE(no_default_button(*window_, "Tab"));
    }
    EXPECT_GE(buttons_reached, 4);
    // Arrow keys from a button move the focus within its group.
    SetFocus(buttons[1]);
    testing::press_key(main(), VK_UP);
    ASSERT_TRUE(no_default_button(*window_, "an arrow key"));
    for (HWND button : buttons) {
        // A press with the mouse, released off the button: the focus moves, nothing is clicked.
        testing::mouse_button(main(), WM_LBUTTONDOWN, button, testing::centre_of(button));
        testing::mouse_button(main(), WM_LBUTTONUP, button, {-20, -20});
        EXPECT_EQ(GetFocus(), button);
        ASSERT_TRUE(no_default_button(*window_, "a press"));
        SetFocus(control(Control::pr编辑框));
        SetFocus(button);
        ASSERT_TRUE(no_default_button(*window_, "SetFocus"));
        SendMessageW(main(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
        ASSERT_TRUE(no_default_button(*window_, "WM_NEXTDLGCTL"));
        // What the dialog keys send to a push button that takes the focus.
        SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        ASSERT_TRUE(no_default_button(*window_, "BM_SETSTYLE"));
    }
}

}  // namespace
}  // namespace zerlith
