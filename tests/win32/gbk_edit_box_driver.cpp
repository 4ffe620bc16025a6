// How the Win32 build drives its multi-line box through the shared cases
// (tests/shell/gbk_edit_box_cases.h): the real window under Wine, its EN_CHANGE counted by its
// parent, keys sent as the keyboard's messages, and the system's clipboard.
#include <windows.h>

#include "gbk_edit_box_cases.h"
#include "gbk_edit_box_window.h"
#include "shell/win32/clipboard.h"

namespace zerlith {

namespace {

class Win32BoxUnderTest : public BoxUnderTest {
  public:
    edit_box::Editor& box() override { return *window_.box(); }
    int changes_told() const override { return window_.seen().changes; }
    void type(char character) override {
        SendMessageW(window_.box_window(), WM_CHAR, static_cast<WPARAM>(character), 1);
    }
    void press_backspace() override { SendMessageW(window_.box_window(), WM_CHAR, L'\b', 1); }
    void put_on_clipboard(const Text& text) override {
        set_clipboard_text(window_.box_window(), text);
    }
    void paint() override {
        RedrawWindow(window_.box_window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }

  private:
    testing::GbkEditBoxWindow window_;
};

}  // namespace

std::unique_ptr<BoxUnderTest> open_box_under_test() {
    return std::make_unique<Win32BoxUnderTest>();
}

}  // namespace zerlith
