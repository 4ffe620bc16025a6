// The user's side of the edit box: keys, the input method, the mouse, the context menu and
// the caret.
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

#include "shell/edit_box/edit_box_gbk_chars.h"
#include "shell/edit_box/edit_box_margins.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/screen_text.h"

namespace zerlith {

using edit_box::kLeftMargin;
using edit_box::kTopMargin;

namespace {

// A key's text counts as typing only when it is non-empty and every character is printable. A key
// yielding a control character, such as Tab or Escape, is therefore not inserted.
bool is_typed_text(const QString& text) {
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// Three classes: blank, word (letters, digits, underscore) and other. On "ab_1 +=", a double click
// on 'b' takes "ab_1" and a click on '+' takes "+=".
int word_class(QChar c) {
    if (c.isSpace())
        return 0;
    if (c.isLetterOrNumber() || c == u'_')
        return 1;
    return 2;
}

}  // namespace

// Each caret move restarts the blink with the caret drawn, so it never disappears right after
// moving. The timer ticks at half the platform's full flash cycle. A flash time of zero, or a box
// without focus, leaves the caret steady.
void GbkEditBox::show_moved_caret() {
    caret_shown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        blink_timer_.start(flash / 2, this);
    } else {
        blink_timer_.stop();
    }
    viewport()->update();
}

// The frame timer does the deferred bar sync and repaint once. The blink timer toggles the caret
// and repaints only its rectangle. Any other timer id belongs to the base class.
void GbkEditBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() == frame_timer_.timerId()) {
        frame_timer_.stop();
        sync_scroll_bar();
        viewport()->update();
        return;
    }
    if (event->timerId() != blink_timer_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caret_shown_ = !caret_shown_;
    viewport()->update(caret_rect());
}

void GbkEditBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    show_moved_caret();
}

void GbkEditBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Painting shows the selection and the caret only with focus, so a full repaint hides both.
    blink_timer_.stop();
    viewport()->update();
}

// preferred_x_ is taken from the caret's x on the first vertical move and kept through further
// vertical moves, since move_vertically leaves it alone while every other move resets it to -1.
// Moving down from x=40 through a short row and on to a long one lands back near x=40.
std::size_t GbkEditBox::position_rows_away(int rows) {
    const RowPos from = row_of_position(document_.caret());
    const auto from_layout = layout_of(from.line);
    if (preferred_x_ < 0) {
        const int index = from_layout->index_of_offset(
            document_.caret() - document_.lines().line_start(document_.text(), from.line));
        preferred_x_ = static_cast<int>(from_layout->x_of_index(from.row, index));
    }
    // rows_after and rows_before stop at the last and first rows, so a page down near the end
    // lands on the last row.
    const RowPos to = rows > 0 ? rows_after(from, rows) : rows_before(from, -rows);
    const auto to_layout = layout_of(to.line);
    const int index = to_layout->index_at_x(to.row, preferred_x_);
    return document_.lines().line_start(document_.text(), to.line) +
           to_layout->offset_of_index(index);
}

// Home goes to the start of the caret's wrapped row, not of the logical line.
std::size_t GbkEditBox::start_of_row(std::size_t pos) {
    const RowPos at = row_of_position(pos);
    const auto layout = layout_of(at.line);
    return document_.lines().line_start(document_.text(), at.line) +
           layout->offset_of_index(layout->row_span(at.row).start);
}

std::size_t GbkEditBox::end_of_row(std::size_t pos) {
    const RowPos at = row_of_position(pos);
    const auto layout = layout_of(at.line);
    const edit_box::RowSpan row = layout->row_span(at.row);
    int index = row.start + row.length;
    // A wrapped row ends in the blank it was broken at; stop before it to stay on the row.
    if (at.row + 1 < layout->row_count() && index > row.start &&
        layout->text().at(index - 1).isSpace()) {
        --index;
    }
    return document_.lines().line_start(document_.text(), at.line) + layout->offset_of_index(index);
}

// A caret at or past the line's end steps to the start of the next line, or to the end of the text
// on the last line. Inside a line, the word step is found on the shown text and mapped back to a
// byte offset.
std::size_t GbkEditBox::next_word_position(std::size_t pos) {
    const std::size_t line = document_.lines().line_of(document_.text(), pos);
    const std::size_t start = document_.lines().line_start(document_.text(), line);
    if (pos >= document_.lines().line_end(document_.text(), line)) {
        return line + 1 < document_.lines().line_count()
                   ? document_.lines().line_start(document_.text(), line + 1)
                   : document_.text().size();
    }
    const auto layout = layout_of(line);
    const int index = layout->index_of_offset(pos - start);
    return start + layout->offset_of_index(layout->next_word_index(index));
}

std::size_t GbkEditBox::previous_word_position(std::size_t pos) {
    const std::size_t line = document_.lines().line_of(document_.text(), pos);
    const std::size_t start = document_.lines().line_start(document_.text(), line);
    // At a line's start the step goes to the previous line's end, before its line break; at the
    // start of the text it stays at 0.
    if (pos == start)
        return line > 0 ? document_.lines().line_end(document_.text(), line - 1) : 0;
    const auto layout = layout_of(line);
    const int index = layout->index_of_offset(pos - start);
    return start + layout->offset_of_index(layout->previous_word_index(index));
}

void GbkEditBox::select_word_at(std::size_t pos) {
    const std::size_t line = document_.lines().line_of(document_.text(), pos);
    const std::size_t start = document_.lines().line_start(document_.text(), line);
    const auto layout = layout_of(line);
    const QString& shown = layout->text();
    if (shown.isEmpty())
        return;
    // A position at the line's end is pulled back onto the last shown character, so a click past
    // the text selects the last run. An empty line returns above with the selection unchanged.
    int index =
        std::min<int>(layout->index_of_offset(pos - start), static_cast<int>(shown.size()) - 1);
    const int kind = word_class(shown.at(index));
    int first = index;
    while (first > 0 && word_class(shown.at(first - 1)) == kind)
        --first;
    int last = index + 1;
    while (last < shown.size() && word_class(shown.at(last)) == kind)
        ++last;
    // The run is found in QString indexes of the shown text and mapped back to byte offsets
    // through the layout, so the selection ends on character boundaries.
    select_span(start + layout->offset_of_index(first), start + layout->offset_of_index(last));
}

bool GbkEditBox::handle_standard_key(QKeyEvent* event) {
    using Key = QKeySequence;
    // The selection is read before anything moves, so that plain Right collapses it to its end and
    // plain Left to its start instead of stepping one character.
    const std::size_t selection_start = document_.selection_start();
    const std::size_t selection_end = document_.selection_end();
    const bool has_selection = selection_start != selection_end;
    // Only horizontal and jump moves reset preferred_x_; move_vertically keeps it so that repeated
    // Up and Down hold their column.
    const auto move = [&](std::size_t pos, bool select) {
        preferred_x_ = -1;
        move_caret(pos, select);
    };
    const auto move_vertically = [&](int rows, bool select) {
        move_caret(position_rows_away(rows), select);
    };
    // next and previous step by whole characters through the char-boundary helpers and stay put at
    // the ends of the text.
    const auto next = [&] {
        return document_.caret() < document_.text().size()
                   ? edit_box::next_char_boundary(document_.text(), document_.caret())
                   : document_.caret();
    };
    const auto previous = [&] {
        return document_.caret() > 0
                   ? edit_box::previous_char_boundary(document_.text(), document_.caret())
                   : document_.caret();
    };
    // A page is a screenful less one row, so one row stays in view across the jump: with 10 full
    // rows a page is 9. The result is never below 1.
    const int page = std::max(1, full_rows_on_screen() - 1);

    if (event->matches(Key::SelectAll)) {
        select_all();
    } else if (event->matches(Key::Copy)) {
        copy();
    } else if (event->matches(Key::Cut)) {
        cut();
    } else if (event->matches(Key::Paste)) {
        paste();
    } else if (event->matches(Key::Undo)) {
        undo();
    } else if (event->matches(Key::Redo) ||
               (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier)) {
        redo();
    } else if (event->matches(Key::MoveToNextChar)) {
        move(has_selection ? selection_end : next(), false);
    } else if (event->matches(Key::MoveToPreviousChar)) {
        move(has_selection ? selection_start : previous(), false);
    } else if (event->matches(Key::SelectNextChar)) {
        move(next(), true);
    } else if (event->matches(Key::SelectPreviousChar)) {
        move(previous(), true);
    } else if (event->matches(Key::MoveToNextWord) || event->matches(Key::SelectNextWord)) {
        move(next_word_position(document_.caret()), event->matches(Key::SelectNextWord));
    } else if (event->matches(Key::MoveToPreviousWord) || event->matches(Key::SelectPreviousWord)) {
        move(previous_word_position(document_.caret()), event->matches(Key::SelectPreviousWord));
    } else if (event->matches(Key::MoveToNextLine) || event->matches(Key::SelectNextLine)) {
        move_vertically(1, event->matches(Key::SelectNextLine));
    } else if (event->matches(Key::MoveToPreviousLine) || event->matches(Key::SelectPreviousLine)) {
        move_vertically(-1, event->matches(Key::SelectPreviousLine));
    } else if (event->matches(Key::MoveToNextPage) || event->matches(Key::SelectNextPage)) {
        // The view scrolls first and the caret then moves as many rows, so where both go a full
        // page the caret keeps its place on the screen.
        scroll_to(rows_after(top_, page));
        move_vertically(page, event->matches(Key::SelectNextPage));
    } else if (event->matches(Key::MoveToPreviousPage) || event->matches(Key::SelectPreviousPage)) {
        scroll_to(rows_before(top_, page));
        move_vertically(-page, event->matches(Key::SelectPreviousPage));
    } else if (event->matches(Key::MoveToStartOfLine) || event->matches(Key::SelectStartOfLine)) {
        move(start_of_row(document_.caret()), event->matches(Key::SelectStartOfLine));
    } else if (event->matches(Key::MoveToEndOfLine) || event->matches(Key::SelectEndOfLine)) {
        move(end_of_row(document_.caret()), event->matches(Key::SelectEndOfLine));
    } else if (event->matches(Key::MoveToStartOfDocument) ||
               event->matches(Key::SelectStartOfDocument)) {
        move(0, event->matches(Key::SelectStartOfDocument));
    } else if (event->matches(Key::MoveToEndOfDocument) ||
               event->matches(Key::SelectEndOfDocument)) {
        move(document_.text().size(), event->matches(Key::SelectEndOfDocument));
    } else if (event->matches(Key::Delete) || event->key() == Qt::Key_Delete) {
        if (has_selection) {
            delete_selection();
        } else if (document_.caret() < document_.text().size()) {
            user_edit(document_.caret(), next() - document_.caret(), {}, false);
        }
    } else if (event->key() == Qt::Key_Backspace) {
        if (has_selection) {
            delete_selection();
        } else if (document_.caret() > 0) {
            const std::size_t from = previous();
            // Backspace removes the whole character before the caret, from its boundary up to the
            // caret.
            user_edit(from, document_.caret() - from, {}, false);
        }
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter always inserts CR LF, whatever line ends the text already holds.
        replace_selection("\r\n", false);
    } else {
        // An unhandled key goes back to keyPressEvent, which may still take it as typed text.
        return false;
    }
    return true;
}

void GbkEditBox::keyPressEvent(QKeyEvent* event) {
    if (handle_standard_key(event)) {
        event->accept();
        return;
    }
    // With Ctrl, Alt or Meta held, a key is a command even when it carries printable text; Shift
    // alone still types.
    const Qt::KeyboardModifiers command = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(event->modifiers() & command) && is_typed_text(event->text())) {
        insert_typed(event->text());
        event->accept();
        return;
    }
    // Keys this box does not use go to the base class, which may scroll or leave them for the
    // parent.
    QAbstractScrollArea::keyPressEvent(event);
}

// Committed text passes the same GBK check as typing. The preedit is only kept for painting at the
// caret and never enters the text; an event with an empty preedit clears it.
void GbkEditBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty())
        insert_typed(event->commitString());
    preedit_ = event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant GbkEditBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Answering only fills the layout caches, which is why the const can go.
    auto& self = const_cast<GbkEditBox&>(*this);
    const std::size_t line = document_.lines().line_of(document_.text(), document_.caret());
    const std::size_t start = document_.lines().line_start(document_.text(), line);
    // Input-method positions are QString indexes into the caret's line as shown. A byte position
    // is clamped into that line first, so an anchor on another line maps to this line's start or
    // end.
    const auto index_in_line = [&](std::size_t pos) {
        const auto layout = self.layout_of(line);
        return layout->index_of_offset(std::clamp(pos, start, start + layout->byte_length()) -
                                       start);
    };
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImFont:
            return font();
        case Qt::ImCursorRectangle:
            return self.caret_rect();
        case Qt::ImCursorPosition:
            return index_in_line(document_.caret());
        case Qt::ImAnchorPosition:
            return index_in_line(document_.anchor());
        case Qt::ImSurroundingText:
            // The surrounding text is only the caret's logical line, matching the positions
            // reported above.
            return self.layout_of(line)->text();
        case Qt::ImCurrentSelection:
            return gbk_to_screen(selected_text());
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Only the left button places the caret, and Shift extends the selection; a right click leaves the
// selection for the context menu.
void GbkEditBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    preferred_x_ = -1;
    move_caret(position_at(event->position().toPoint()),
               event->modifiers().testFlag(Qt::ShiftModifier));
    selecting_with_mouse_ = true;
}

void GbkEditBox::mouseMoveEvent(QMouseEvent* event) {
    // A drag selects only after a left press inside this box, and stops as soon as the left button
    // is no longer held.
    if (!selecting_with_mouse_ || !(event->buttons() & Qt::LeftButton))
        return;
    preferred_x_ = -1;
    move_caret(position_at(event->position().toPoint()), true);
}

void GbkEditBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        selecting_with_mouse_ = false;
}

void GbkEditBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The press that came before the double click already placed the caret; the word selection
    // replaces that.
    select_word_at(position_at(event->position().toPoint()));
    emit doubleClicked();
}

// y above the top margin gives negative screen rows with floor division, so those rows count back
// from top_. With a row height of 16, an offset of -1 or -16 gives row -1 and -17 gives -2.
std::size_t GbkEditBox::position_at(QPoint point) {
    const int row_height = wrap_settings().row_height;
    const int offset = point.y() - kTopMargin;
    const int screen_row =
        offset >= 0 ? offset / row_height : -((row_height - 1 - offset) / row_height);
    const RowPos at =
        screen_row >= 0 ? rows_after(top_, screen_row) : rows_before(top_, -screen_row);
    const auto layout = layout_of(at.line);
    const int index = layout->index_at_x(at.row, point.x() - kLeftMargin);
    return document_.lines().line_start(document_.text(), at.line) + layout->offset_of_index(index);
}

std::unique_ptr<QMenu> GbkEditBox::create_context_menu() {
    auto menu = std::make_unique<QMenu>(this);
    // The anchor and the caret differ exactly when there is a selection.
    const bool has_selection = document_.anchor() != document_.caret();
    menu->addAction(tr("&Undo"), this, [this] { undo(); })->setEnabled(document_.can_undo());
    menu->addAction(tr("&Redo"), this, [this] { redo(); })->setEnabled(document_.can_redo());
    menu->addSeparator();
    menu->addAction(tr("Cu&t"), this, [this] { cut(); })->setEnabled(has_selection);
    menu->addAction(tr("&Copy"), this, [this] { copy(); })->setEnabled(has_selection);
    // Paste stays enabled; the clipboard is read only when it is chosen.
    menu->addAction(tr("&Paste"), this, [this] { paste(); });
    menu->addAction(tr("Delete"), this, [this] { delete_selection(); })->setEnabled(has_selection);
    menu->addSeparator();
    menu->addAction(tr("Select &All"), this, [this] { select_all(); })
        ->setEnabled(!document_.text().empty());
    return menu;
}

void GbkEditBox::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = create_context_menu();
    // exec blocks until the menu closes, and the menu is destroyed on return.
    menu->exec(event->globalPos());
}

}  // namespace zerlith
