#pragma once
// The multi-line edit box of the Windows window, a control of its own (window class
// "ZerlithGbkEdit"): its content is GBK bytes, kept exactly as given. The system's EDIT
// control turns invalid GBK into '?' and slows to seconds with a history of megabytes.
//
// Nothing is converted but what is on screen (painting decodes the visible lines), what
// comes from the keyboard and the input method (encoded to GBK; a typed character with no GBK
// form is refused) and what crosses the clipboard (clipboard.h). Lines break at CR LF, lone CR
// and lone LF and wrap at the box's width. The parent hears of changes as EN_CHANGE and of a
// left double-click as kGbkEditDoubleClicked, both through WM_COMMAND.
//
// What it shares with the Qt box, its public face and the bookkeeping behind it, is
// edit_box::Editor; here are the window and the Win32 calls, in the Qt box's shape: the window
// class, the clipboard and the notifications (gbk_edit_box.cpp), its screen
// (gbk_edit_box_view.cpp: scrolling, the scroll bar, the caret, painting) and the user's side
// (gbk_edit_box_input.cpp: keys, mouse, input method, context menu). The rows its lines wrap
// into come from the toolkit-free edit_box::RowLayout, measured with the box's font.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lookups/text.h"
#include "shell/edit_box/edit_box_editor.h"
#include "shell/edit_box/edit_box_row_layout.h"

namespace zerlith {

// The notification code of a left double-click, sent with WM_COMMAND.
inline constexpr WORD kGbkEditDoubleClicked = 0x0F01;
inline constexpr wchar_t kGbkEditClassName[] = L"ZerlithGbkEdit";

class GbkEditBox : public edit_box::Editor {
  public:
    // A box child of `parent` with the control id `id`, empty, with nothing raised.
    static HWND create(HWND parent, int id, int x, int y, int width, int height);
    // The box behind a window of the class; nullptr for any other window.
    static GbkEditBox* of(HWND window);

    bool is_end_visible() override;

  private:
    using RowPos = edit_box::RowPos;
    // The timer of the frame that shows a pending append.
    static constexpr UINT_PTR kFrameTimer = 1;

    // The widths of the characters in the box's font, each measured once.
    class ScreenCharWidths : public edit_box::CharWidths {
      public:
        ScreenCharWidths(HWND window, HFONT font);
        int width(char16_t code) override;

      private:
        HWND window_;
        HFONT font_;
        std::vector<int> widths_;  // by UTF-16 code unit, -1 until measured
    };

    explicit GbkEditBox(HWND window);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

    // The toolkit's side of the shared bookkeeping.
    int rows_of(std::size_t line) override { return layout_.rows_of(line); }
    void show_changed_content() override { show_view(); }
    void ensure_caret_visible() override;
    void redraw() override;
    void tell_text_changed() override { notify(EN_CHANGE); }
    void put_on_clipboard(const Text& text) const override;
    std::optional<Text> text_on_clipboard() override;
    void text_replaced() override { layout_.reset(); }
    void bytes_replaced(std::size_t pos, std::size_t removed, std::size_t inserted) override {
        layout_.update(pos, removed, inserted);
    }

    void type_characters(const std::wstring& typed);
    void notify(WORD code);

    // Rows and scrolling.
    std::size_t position_at(int x, int y);
    int visible_rows() const;
    int text_width() const;
    RowPos last_top();
    void scroll_to(RowPos top);
    void scroll_by_bar(WORD request);
    void scroll_by_wheel(int delta);
    // The scroll bar, the caret and the screen catch up with the view: at once, or at the
    // next frame while an append is made, so that a run's appends, coming faster than
    // frames, cost one paint a frame instead of one each. Anything else shown at once takes
    // a pending append with it.
    void show_view();
    void show_at_next_frame();
    void show_frame();
    void sync_scroll_bar();
    void place_caret();

    // Caret movement and selection.
    void move_vertically(int rows, bool keep_anchor);
    void select_word_at(std::size_t pos);
    bool handle_key(WPARAM key);
    void type_key(wchar_t code);
    bool take_composition();

    void show_context_menu(int x, int y);
    void paint();

    HWND window_;
    HFONT font_;
    int line_height_ = 16;
    ScreenCharWidths widths_;

    edit_box::RowLayout layout_;
    bool focused_ = false;
    bool selecting_with_mouse_ = false;
    int wheel_remainder_ = 0;
    bool frame_pending_ = false;  // the frame timer is set
};

}  // namespace zerlith
