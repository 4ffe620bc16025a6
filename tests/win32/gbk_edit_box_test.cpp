// The Win32 multi-line box: the bytes kept exactly, one text-changed per change, appends
// outside the undo, typing and the input method's characters in GBK, mouse selection and the
// double-click, and the clipboard's byte round trip, on a real window under Wine.

#include "shell/win32/gbk_edit_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/win32/clipboard.h"

namespace zerlith {
namespace {

struct Notifications {
    int changes = 0;
    int double_clicks = 0;
};

LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* seen = reinterpret_cast<Notifications*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (seen != nullptr && message == WM_COMMAND) {
        if (HIWORD(wparam) == EN_CHANGE)
            ++seen->changes;
        else if (HIWORD(wparam) == kGbkEditDoubleClicked)
            ++seen->double_clicks;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class Win32GbkEditBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = parent_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"ZerlithEditBoxTestParent";
        RegisterClassExW(&window_class);
        parent_ =
            CreateWindowExW(0, L"ZerlithEditBoxTestParent", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                            400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen_));
        box_window_ = GbkEditBox::create(parent_, 5, 10, 10, 175, 312);
        box_ = GbkEditBox::of(box_window_);
        ASSERT_NE(box_, nullptr);
        ShowWindow(parent_, SW_SHOW);
        SetFocus(box_window_);
    }
    void TearDown() override { DestroyWindow(parent_); }

    void type(wchar_t character) { SendMessageW(box_window_, WM_CHAR, character, 1); }
    void key(WPARAM virtual_key) { SendMessageW(box_window_, WM_KEYDOWN, virtual_key, 1); }

    HWND parent_ = nullptr;
    HWND box_window_ = nullptr;
    GbkEditBox* box_ = nullptr;
    Notifications seen_;
};

const std::vector<Text> kByteTexts = {
    "",
    "plain ascii",
    "\xD6\xD0\xCE\xC4",                  // 中文
    "\x81\x20\xFF\x80 \xA1",             // invalid pairs, a lone lead byte at the end
    "a\rb\nc\r\nd\n\r",                  // lone CR, lone LF, CR LF, LF CR
    std::string("zero\0byte", 9),        // a zero byte inside
    "\xD6\xD0\r\n\xD6\r\n\xCE\xC4\r\n",  // a lead byte before a line end
};

TEST_F(Win32GbkEditBoxTest, SetTextKeepsEveryByteAndRaisesOneChangeEachTime) {
    for (const Text& text : kByteTexts) {
        const int before = seen_.changes;
        box_->set_text(text);
        EXPECT_EQ(box_->text(), text);
        EXPECT_EQ(seen_.changes, before + 1);
        box_->set_text(text);  // the same text again still raises its change
        EXPECT_EQ(seen_.changes, before + 2);
        // Painting every byte text leaves it as it was.
        RedrawWindow(box_window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(box_->text(), text);
    }
}

TEST_F(Win32GbkEditBoxTest, AppendGoesToTheEndOutsideTheUndoAndShowsTheEnd) {
    box_->set_text("first\r\n");
    box_->set_selection(0, 2);
    type(L'X');  // a user edit, which the undo takes back
    Text history;
    for (int i = 0; i < 500; ++i)
        history += "line " + std::to_string(i) + "\r\n";
    const int before = seen_.changes;
    box_->append(history);
    EXPECT_EQ(seen_.changes, before + 1);
    EXPECT_EQ(box_->text(), "Xrst\r\n" + history);
    EXPECT_EQ(box_->caret_position(), box_->text().size());
    EXPECT_GT(box_->first_visible_line(), 0u);
    EXPECT_TRUE(box_->is_end_visible());
    box_->undo();
    EXPECT_EQ(box_->text(), "first\r\n" + history);
}

// Each change is numbered one after the other, and only an append at the end tells where its
// bytes begin: that is what lets its save write the piece alone.
TEST_F(Win32GbkEditBoxTest, ChangesAreNumberedAndAppendsTellWhereTheyBegin) {
    box_->set_text("first\r\n");
    const std::uint64_t first = box_->last_change().number;
    EXPECT_EQ(box_->last_change().appended_at, std::nullopt);
    box_->append("second\r\n");
    EXPECT_EQ(box_->last_change().number, first + 1);
    EXPECT_EQ(box_->last_change().appended_at, std::optional<std::size_t>(7));
    box_->append("");
    EXPECT_EQ(box_->last_change().number, first + 2);
    EXPECT_EQ(box_->last_change().appended_at, std::optional<std::size_t>(15));
    box_->set_selection(0, 1);
    type(L'X');  // an edit elsewhere
    EXPECT_EQ(box_->last_change().number, first + 3);
    EXPECT_EQ(box_->last_change().appended_at, std::nullopt);
    box_->undo();
    EXPECT_EQ(box_->last_change().number, first + 4);
    EXPECT_EQ(box_->last_change().appended_at, std::nullopt);
    box_->set_text(box_->text() + "more");  // a whole text, even one that begins with the old
    EXPECT_EQ(box_->last_change().number, first + 5);
    EXPECT_EQ(box_->last_change().appended_at, std::nullopt);
}

TEST_F(Win32GbkEditBoxTest, TypedCharactersGoInAsGbkAndOthersAreRefused) {
    box_->set_text("");
    type(L'\x4E2D');  // 中
    type(L'a');
    type(L'\x0E01');                                       // a Thai letter: no GBK form, refused
    type(L'\r');                                           // Enter: CR LF
    SendMessageW(box_window_, WM_IME_CHAR, L'\x6587', 1);  // 文 from the input method
    EXPECT_EQ(box_->text(),
              "\xD6\xD0"
              "a\r\n\xCE\xC4");
    type(L'\b');  // Backspace takes the whole character
    EXPECT_EQ(box_->text(),
              "\xD6\xD0"
              "a\r\n");
    type(L'\b');  // and CR LF as one
    EXPECT_EQ(box_->text(),
              "\xD6\xD0"
              "a");
    key(VK_HOME);
    key(VK_RIGHT);  // over 中, both bytes
    EXPECT_EQ(box_->caret_position(), 2u);
    key(VK_DELETE);
    EXPECT_EQ(box_->text(), "\xD6\xD0");
    box_->undo();
    EXPECT_EQ(box_->text(),
              "\xD6\xD0"
              "a");
    box_->redo();
    EXPECT_EQ(box_->text(), "\xD6\xD0");
}

TEST_F(Win32GbkEditBoxTest, ArrowsStepOverInvalidBytesOneAtATime) {
    box_->set_text("\x81\x20\xD6\xD0");
    key(VK_RIGHT);
    EXPECT_EQ(box_->caret_position(), 1u);  // 0x81 0x20 is no pair
    key(VK_RIGHT);
    EXPECT_EQ(box_->caret_position(), 2u);
    key(VK_RIGHT);
    EXPECT_EQ(box_->caret_position(), 4u);
}

TEST_F(Win32GbkEditBoxTest, DoubleClickSelectsTheWordAndTellsTheParent) {
    box_->set_text("alpha beta gamma");
    const int before = seen_.double_clicks;
    // The first row's middle word: somewhere right of "alpha ".
    SendMessageW(box_window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 5));
    SendMessageW(box_window_, WM_LBUTTONUP, 0, MAKELPARAM(50, 5));
    SendMessageW(box_window_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 5));
    SendMessageW(box_window_, WM_LBUTTONUP, 0, MAKELPARAM(50, 5));
    EXPECT_EQ(seen_.double_clicks, before + 1);
    const Text word = box_->selected_text();
    EXPECT_TRUE(word == "beta" || word == "alpha" || word == "gamma") << word;
}

TEST_F(Win32GbkEditBoxTest, DraggingTheMouseSelects) {
    box_->set_text("0123456789");
    SendMessageW(box_window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
    SendMessageW(box_window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 5));
    SendMessageW(box_window_, WM_LBUTTONUP, 0, MAKELPARAM(150, 5));
    EXPECT_EQ(box_->anchor_position(), 0u);
    EXPECT_EQ(box_->selected_text(), "0123456789");
}

TEST_F(Win32GbkEditBoxTest, LongLinesWrapAtTheBoxWidth) {
    const Text line(600, 'w');
    box_->set_text(line);
    key(VK_DOWN);  // one row down stays in the one logical line
    EXPECT_GT(box_->caret_position(), 0u);
    EXPECT_LT(box_->caret_position(), line.size());
}

TEST_F(Win32GbkEditBoxTest, CopyAndPasteCarryTheBytesThroughCfText) {
    const Text bytes = "\xD6\xD0\xCE\xC4 \x81\x20 \xFF\r\nnext\rline\n";
    box_->set_text(bytes);
    box_->select_all();
    box_->copy();
    EXPECT_EQ(clipboard_text(), bytes);
    box_->set_text("");
    box_->paste();
    EXPECT_EQ(box_->text(), bytes);
    box_->select_all();
    box_->cut();
    EXPECT_EQ(box_->text(), "");
    box_->undo();
    EXPECT_EQ(box_->text(), bytes);
}

}  // namespace
}  // namespace zerlith
