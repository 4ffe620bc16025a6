// The Win32 multi-line box on a real window under Wine, in what only it has: appends outside
// the undo and painted at most once a frame, typing and the input method's characters in GBK,
// the keys, mouse selection and the double-click, its scroll bar, and the clipboard's round
// trip. The cases both builds share are tests/shell/gbk_edit_box_cases.h.

#include "shell/win32/gbk_edit_box.h"

#include <gtest/gtest.h>
#include <imm.h>

#include <chrono>
#include <string>

#include "gbk_edit_box_window.h"
#include "shell/win32/clipboard.h"

namespace zerlith {
namespace {

class Win32GbkEditBoxTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(box_, nullptr); }

    void type(wchar_t character) { SendMessageW(box_window_, WM_CHAR, character, 1); }
    void key(WPARAM virtual_key) { SendMessageW(box_window_, WM_KEYDOWN, virtual_key, 1); }

    testing::GbkEditBoxWindow window_;
    HWND box_window_ = window_.box_window();
    GbkEditBox* box_ = window_.box();
    const testing::BoxNotifications& seen_ = window_.seen();
};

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

TEST_F(Win32GbkEditBoxTest, TheInputMethodsResultGoesInAsGbk) {
    box_->set_text("a");
    key(VK_END);
    HIMC context = ImmGetContext(box_window_);
    ASSERT_NE(context, nullptr);
    const std::wstring composed = L"\x4E2D\x6587";  // 中文
    ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(composed.c_str()),
                             static_cast<DWORD>(composed.size() * sizeof(wchar_t)), nullptr, 0);
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmReleaseContext(box_window_, context);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    EXPECT_EQ(box_->text(), "a\xD6\xD0\xCE\xC4");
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

SCROLLINFO scroll_info(HWND box) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(box, SB_VERT, &info);
    return info;
}

// The bar counts the rows of a long line: scrolling down it moves the thumb, and the thumb
// dragged half way shows the middle of the line.
TEST_F(Win32GbkEditBoxTest, TheScrollBarsThumbMovesAlongALongWrappedLine) {
    Text line;
    for (int i = 0; line.size() < 40000; ++i)
        line += "www.example" + std::to_string(i) + ".com ";
    box_->set_text(line);
    const SCROLLINFO at_start = scroll_info(box_window_);
    EXPECT_EQ(at_start.nPos, 0);
    EXPECT_GT(at_start.nMax, 20 * static_cast<int>(at_start.nPage)) << "the line's rows";

    SendMessageW(box_window_, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(scroll_info(box_window_).nPos, static_cast<int>(at_start.nPage));

    // The box reads the thumb's place from the bar, as a drag leaves it.
    const int middle = at_start.nMax / 2;
    SCROLLINFO drag{};
    drag.cbSize = sizeof drag;
    drag.fMask = SIF_POS;
    drag.nPos = middle;
    SetScrollInfo(box_window_, SB_VERT, &drag, FALSE);
    SendMessageW(box_window_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    const int shown = scroll_info(box_window_).nPos;
    EXPECT_GT(shown, middle / 2);
    EXPECT_LT(shown, middle + middle / 2);
    // Clicking there puts the caret in the middle of the line.
    SendMessageW(box_window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(box_window_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_GT(box_->caret_position(), line.size() / 4);
    EXPECT_LT(box_->caret_position(), line.size() * 3 / 4);
    EXPECT_EQ(box_->first_visible_line(), 0u);
}

// Typing into a long line keeps its rows as a fresh layout finds them: the end of the line
// stays where the caret at the end shows it.
TEST_F(Win32GbkEditBoxTest, TypingIntoALongLineKeepsItsWrap) {
    Text line;
    for (int i = 0; line.size() < 5000; ++i)
        line += "word" + std::to_string(i) + " ";
    box_->set_text(line);
    box_->set_selection(100, 100);
    for (int i = 0; i < 30; ++i)
        type(i % 5 == 4 ? L' ' : L'x');
    key(VK_END);
    const std::size_t end_of_row_typed = box_->caret_position();
    const Text typed = box_->text();
    box_->set_text(typed);  // laid out from scratch
    box_->set_selection(130, 130);
    key(VK_END);
    EXPECT_EQ(box_->caret_position(), end_of_row_typed);
    key(VK_DOWN);
    const std::size_t fresh_next_row = box_->caret_position();
    box_->set_text(line);
    box_->set_selection(100, 100);
    for (int i = 0; i < 30; ++i)
        type(i % 5 == 4 ? L' ' : L'x');
    key(VK_END);
    key(VK_DOWN);
    EXPECT_EQ(box_->caret_position(), fresh_next_row);
}

TEST_F(Win32GbkEditBoxTest, CopyAndPasteCarryTheTextThroughTheClipboard) {
    const Text bytes = "\xD6\xD0\xCE\xC4 \xA8\xA6\r\nnext\rline\n";
    box_->set_text(bytes);
    box_->select_all();
    box_->copy();
    EXPECT_EQ(clipboard_text(box_window_), bytes);
    box_->set_text("");
    box_->paste();
    EXPECT_EQ(box_->text(), bytes);
    box_->select_all();
    box_->cut();
    EXPECT_EQ(box_->text(), "");
    box_->undo();
    EXPECT_EQ(box_->text(), bytes);
    EXPECT_EQ(box_->selected_text(), bytes) << "as the system's edit box, the undo selects";
}

// Runs the messages waiting now, counting the box's paints among them.
void run_waiting_messages(HWND box, int& paints) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_PAINT && message.hwnd == box)
            ++paints;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool scroll_bar_at_end(HWND box) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(box, SB_VERT, &info);
    return info.nPos + static_cast<int>(info.nPage) - 1 >= info.nMax;
}

// A run appends from its worker, each append a message of its own on the user-interface
// thread. However fast they come, the box is painted at most once a frame, and the last
// appended line is on screen at the end.
TEST_F(Win32GbkEditBoxTest, AStreamOfAppendsIsPaintedAtMostOnceAFrame) {
    Text lines;
    for (int i = 0; i < 20; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    box_->set_text(lines);
    int paints = 0;
    run_waiting_messages(box_window_, paints);
    paints = 0;
    const auto started = std::chrono::steady_clock::now();
    constexpr int kAppends = 300;
    for (int i = 0; i < kAppends; ++i) {
        box_->append(" PR\xA3\xBA" + std::to_string(i) + "\r\n");
        run_waiting_messages(box_window_, paints);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    const auto frames = elapsed.count() / 16 + 1;
    EXPECT_LE(paints, frames + 1) << "over " << elapsed.count() << " ms";
    EXPECT_TRUE(box_->is_end_visible());
    // The last frame's paint comes, with the scroll bar at the end.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(paints > 0 && scroll_bar_at_end(box_window_)) &&
           std::chrono::steady_clock::now() < give_up) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        run_waiting_messages(box_window_, paints);
    }
    EXPECT_GT(paints, 0);
    EXPECT_TRUE(scroll_bar_at_end(box_window_));
}

}  // namespace
}  // namespace zerlith
