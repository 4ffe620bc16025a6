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
// As the Qt box, it is the box and its content changes (gbk_edit_box.cpp), its screen
// (gbk_edit_box_view.cpp: scrolling, the scroll bar, the caret, painting) and the user's side
// (gbk_edit_box_input.cpp: keys, mouse, input method, context menu); the rows its lines wrap
// into come from the toolkit-free edit_box::RowLayout, measured with the box's font.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lookups/text.h"
#include "shell/edit_box/edit_box_document.h"
#include "shell/edit_box/edit_box_row_layout.h"
#include "shell/view/text_change.h"

namespace zerlith {

// The notification code of a left double-click, sent with WM_COMMAND.
inline constexpr WORD kGbkEditDoubleClicked = 0x0F01;
inline constexpr wchar_t kGbkEditClassName[] = L"ZerlithGbkEdit";

class GbkEditBox {
  public:
    // A box child of `parent` with the control id `id`, empty, with nothing raised.
    static HWND create(HWND parent, int id, int x, int y, int width, int height);
    // The box behind a window of the class; nullptr for any other window.
    static GbkEditBox* of(HWND window);

    const Text& text() const { return document_.text(); }
    // Replaces the whole content, taking the text over; the caret goes to the start and the
    // undo is emptied.
    void set_text(Text text);
    // Adds the bytes at the very end, whatever the caret and the selection, puts the caret
    // after them and brings the end into view; the screen shows it at the next frame. Not
    // entered into the undo.
    void append(const Text& text);
    // What the last change did: numbered among the box's changes, and an append or not.
    const TextChange& last_change() const { return document_.last_change(); }

    std::size_t caret_position() const { return document_.caret(); }
    std::size_t anchor_position() const { return document_.anchor(); }
    void set_selection(std::size_t anchor, std::size_t caret);
    Text selected_text() const;
    std::size_t first_visible_line() const { return top_.line; }
    bool is_end_visible();

    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void select_all();
    void delete_selection();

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

    // Content changes.
    void user_edit(std::size_t pos, std::size_t removed, std::string_view inserted, bool typing);
    void replace_selection(std::string_view inserted, bool typing);
    void type_characters(const std::wstring& typed);
    // The screen and the parent after an undo or a redo that made `made`.
    void history_edit_done(const edit_box::Edit& made);
    void content_changed();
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
    void ensure_caret_visible();
    void sync_scroll_bar();
    void place_caret();

    // Caret movement and selection.
    void move_caret(std::size_t pos, bool keep_anchor);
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

    edit_box::Document document_;
    edit_box::RowLayout layout_;
    int preferred_x_ = -1;
    RowPos top_;
    bool focused_ = false;
    bool selecting_with_mouse_ = false;
    int wheel_remainder_ = 0;
    bool appending_ = false;
    bool frame_pending_ = false;  // the frame timer is set
};

}  // namespace zerlith
