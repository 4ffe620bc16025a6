#pragma once
// The multi-line edit box of the window: its content is GBK bytes, kept exactly as given.
//
// Nothing is converted but what is on screen (painting decodes the visible lines) and what
// crosses the clipboard or comes from the keyboard and the input method (encoded to GBK: a
// typed character with no GBK form is refused, a pasted one becomes '?'; pasted line ends
// are kept as they come). Lines break at CR LF, lone CR and lone LF, and wrap at the box's
// width.
//
// What it shares with the Win32 box, its public face and the bookkeeping behind it, is
// edit_box::Editor; here are the widget, its signals and the Qt calls (gbk_edit_box.cpp: the
// clipboard and the notifications; gbk_edit_box_view.cpp: rows, scrolling, painting;
// gbk_edit_box_input.cpp: keys, the input method, the mouse, the context menu).

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "lookups/text.h"
#include "shell/edit_box/edit_box_editor.h"
#include "shell/qt/edit_box_line_layout.h"

class QMenu;

namespace zerlith {

class GbkEditBox : public QAbstractScrollArea, public edit_box::Editor {
    Q_OBJECT

  public:
    // Empty, with nothing raised: a window can build its boxes before events are live.
    explicit GbkEditBox(QWidget* parent = nullptr);
    ~GbkEditBox() override;

    bool is_end_visible() override;

    // The box's own context menu (undo, redo, cut, copy, paste, delete, select all).
    std::unique_ptr<QMenu> create_context_menu();

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  signals:
    // Once for every change: a user edit, a set_text (even of the same bytes), an append.
    void textChanged();
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    using RowPos = edit_box::RowPos;

    // The toolkit's side of the shared bookkeeping.
    int rows_of(std::size_t line) override;
    void show_changed_content() override;
    void ensure_caret_visible() override;
    void redraw() override;
    void show_moved_caret() override;
    void tell_text_changed() override;
    void put_on_clipboard(const Text& text) const override;
    std::optional<Text> text_on_clipboard() override;

    void insert_typed(const QString& text);

    // Lines and layout.
    std::string_view line_bytes(std::size_t line) const;
    std::shared_ptr<const edit_box::LineLayout> layout_of(std::size_t line);
    const edit_box::WrapSettings& wrap_settings();
    RowPos row_of_position(std::size_t pos);
    std::size_t position_at(QPoint point);
    void select_word_at(std::size_t pos);

    // Rows and scrolling.
    RowPos rows_before(RowPos from, int count);
    RowPos rows_after(RowPos from, int count);
    int full_rows_on_screen();
    // The row of the screen that shows `pos`, counted from the top, or -1 when it is not shown.
    int screen_row_of(RowPos pos);
    RowPos last_top();
    void scroll_to(RowPos top);
    // The scroll bar and the screen catch up with the view at the next frame: a run's
    // appends, coming faster than frames, cost one paint a frame instead of one each.
    void show_at_next_frame();
    void sync_scroll_bar();
    QRect caret_rect();

    // Caret movement.
    std::size_t position_rows_away(int rows);
    std::size_t start_of_row(std::size_t pos);
    std::size_t end_of_row(std::size_t pos);
    std::size_t next_word_position(std::size_t pos);
    std::size_t previous_word_position(std::size_t pos);
    bool handle_standard_key(QKeyEvent* event);

    edit_box::LineLayoutCache layouts_;
    edit_box::WrapSettings wrap_;
    bool wrap_valid_ = false;

    bool syncing_scroll_bar_ = false;
    int wheel_remainder_ = 0;

    QBasicTimer frame_timer_;
    QBasicTimer blink_timer_;
    bool caret_shown_ = true;
    QString preedit_;
    bool selecting_with_mouse_ = false;
};

}  // namespace zerlith
