// The screen side of the edit box: wrapped rows, scrolling and painting.
//
// The scroll bar counts logical lines: its value is the logical line at the top of the box.
// Only the rows near the top and the last screenful are measured; a long line that wraps
// into several rows still takes one step of the bar, while the wheel and the keys move by
// rows.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

#include "shell/edit_box/edit_box_margins.h"
#include "shell/qt/gbk_edit_box.h"

namespace zerlith {

using edit_box::kLeftMargin;
using edit_box::kTopMargin;

namespace {

constexpr int kWheelStep = 120;  // one notch of a usual mouse wheel
// Line numbers are clamped to this before they reach the int-valued scroll bar.
constexpr std::size_t kIntMax = std::numeric_limits<int>::max();
constexpr int kFrameMilliseconds = 16;  // a frame of a 60 Hz screen

}  // namespace

std::string_view GbkEditBox::line_bytes(std::size_t line) const {
    return document_.line_bytes(line);
}

// The font, the wrap width and the row height are kept until a width change or a font change
// clears wrap_valid_. Width and row height are at least 1, so wrapping and the divisions by
// row_height never see zero.
const edit_box::WrapSettings& GbkEditBox::wrap_settings() {
    if (!wrap_valid_) {
        wrap_.font = font();
        wrap_.width = std::max(1, viewport()->width() - 2 * kLeftMargin);
        wrap_.row_height = std::max(1, QFontMetrics(wrap_.font).lineSpacing());
        wrap_valid_ = true;
    }
    return wrap_;
}

std::shared_ptr<const edit_box::LineLayout> GbkEditBox::layout_of(std::size_t line) {
    // The callers that clear wrap_valid_ clear layouts_ as well, so cached layouts never outlive
    // the settings they were made with.
    return layouts_.get(line_bytes(line), wrap_settings());
}

int GbkEditBox::rows_of(std::size_t line) {
    // A layout with no rows still counts as one, so every line takes at least one step in
    // rows_before and rows_after.
    return std::max(1, layout_of(line)->row_count());
}

GbkEditBox::RowPos GbkEditBox::row_of_position(std::size_t pos) {
    const std::size_t line = document_.lines().line_of(document_.text(), pos);
    const auto layout = layout_of(line);
    return {line, std::max(0, layout->row_of_index(layout->index_of_offset(
                                  pos - document_.lines().line_start(document_.text(), line))))};
}

GbkEditBox::RowPos GbkEditBox::rows_before(RowPos from, int count) {
    while (count > 0) {
        if (from.row >= count)
            return {from.line, from.row - count};
        if (from.line == 0)
            return {0, 0};
        count -= from.row + 1;
        from.line -= 1;
        from.row = rows_of(from.line) - 1;
    }
    return from;
}

GbkEditBox::RowPos GbkEditBox::rows_after(RowPos from, int count) {
    while (count > 0) {
        const int left_in_line = rows_of(from.line) - 1 - from.row;
        if (left_in_line >= count)
            return {from.line, from.row + count};
        if (from.line + 1 >= document_.lines().line_count())
            return {from.line, from.row + left_in_line};
        count -= left_in_line + 1;
        from.line += 1;
        from.row = 0;
    }
    return from;
}

int GbkEditBox::full_rows_on_screen() {
    return std::max(1, (viewport()->height() - kTopMargin) / wrap_settings().row_height);
}

// Walks from top_ over at most a screenful plus one partly shown row, and stops early at the end
// of the text, where rows_after returns its input.
int GbkEditBox::screen_row_of(RowPos pos) {
    if (pos < top_)
        return -1;
    const int shown = full_rows_on_screen() + 1;
    RowPos at = top_;
    for (int row = 0; row < shown; ++row) {
        if (at == pos)
            return row;
        const RowPos next = rows_after(at, 1);
        if (next == at)
            break;
        at = next;
    }
    return -1;
}

// The top that puts the last row on the screen's last full row; with fewer rows than a screenful,
// the walk stops at {0,0}.
GbkEditBox::RowPos GbkEditBox::last_top() {
    const std::size_t last = document_.lines().line_count() - 1;
    return rows_before({last, rows_of(last) - 1}, full_rows_on_screen() - 1);
}

bool GbkEditBox::is_end_visible() {
    const std::size_t last = document_.lines().line_count() - 1;
    return rows_after(top_, full_rows_on_screen() - 1) == RowPos{last, rows_of(last) - 1};
}

void GbkEditBox::scroll_to(RowPos top) {
    // top_ never goes past last_top, so the view cannot scroll beyond the end of the text.
    top_ = std::min(top, last_top());
    if (appending_) {
        show_at_next_frame();
        return;
    }
    frame_timer_.stop();  // anything else is shown at once, a pending append with it
    sync_scroll_bar();
    viewport()->update();
}

void GbkEditBox::show_at_next_frame() {
    // A running timer is left alone, so a burst of calls within one 16 ms frame leads to one sync
    // and one paint.
    if (!frame_timer_.isActive())
        frame_timer_.start(kFrameMilliseconds, this);
}

void GbkEditBox::ensure_caret_visible() {
    const RowPos caret = row_of_position(document_.caret());
    if (caret < top_) {
        scroll_to(caret);
        return;
    }
    // Walking back from the caret costs a screenful, walking forward from the top could cost
    // the whole text.
    const RowPos lowest_top_showing_caret = rows_before(caret, full_rows_on_screen() - 1);
    // The max keeps top_ where it is when the caret is already on screen.
    scroll_to(std::max(top_, lowest_top_showing_caret));
}

// The flag makes scrollContentsBy ignore the calls that setRange and setValue trigger; otherwise
// they would reset top_ to row 0 of its line.
void GbkEditBox::sync_scroll_bar() {
    syncing_scroll_bar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<std::size_t>(last_top().line, kIntMax)));
    bar->setPageStep(full_rows_on_screen());
    bar->setSingleStep(1);
    bar->setValue(static_cast<int>(std::min<std::size_t>(top_.line, kIntMax)));
    syncing_scroll_bar_ = false;
}

void GbkEditBox::show_changed_content() {
    scroll_to(top_);
}

void GbkEditBox::redraw() {
    viewport()->update();
}

// A bar move sets top_ to row 0 of the chosen line. A value at or past last_top's line takes
// last_top itself, so the last screenful stays full.
void GbkEditBox::scrollContentsBy(int, int) {
    if (syncing_scroll_bar_)
        return;
    const auto line = static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
    const RowPos lowest = last_top();
    top_ = line >= lowest.line ? lowest : RowPos{line, 0};
    viewport()->update();
}

void GbkEditBox::wheelEvent(QWheelEvent* event) {
    // Deltas add up across events, so a wheel that sends fractions of a notch still scrolls: three
    // events of 40 make one notch. The C++ remainder keeps its sign, so the sums of upward and
    // downward movement are kept apart.
    wheel_remainder_ += event->angleDelta().y();
    const int notches = wheel_remainder_ / kWheelStep;
    wheel_remainder_ %= kWheelStep;
    const int rows = notches * QApplication::wheelScrollLines();
    // A positive delta moves toward the start of the text.
    if (rows > 0)
        scroll_to(rows_before(top_, rows));
    if (rows < 0)
        scroll_to(rows_after(top_, -rows));
    event->accept();
}

void GbkEditBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Only a width change discards the layouts; content_changed runs on every resize, so the top
    // and the bar fit the new screenful.
    if (wrap_valid_ && std::max(1, viewport()->width() - 2 * kLeftMargin) != wrap_.width) {
        wrap_valid_ = false;
        layouts_.clear();
    }
    content_changed();
}

void GbkEditBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        wrap_valid_ = false;
        layouts_.clear();
        content_changed();
    }
}

QRect GbkEditBox::caret_rect() {
    const RowPos caret = row_of_position(document_.caret());
    const int screen_row = screen_row_of(caret);
    const int height = wrap_settings().row_height;
    // When the caret is off screen the rectangle is empty, for the blink repaint and the input
    // method alike.
    if (screen_row < 0)
        return {};
    const auto layout = layout_of(caret.line);
    const int index = layout->index_of_offset(
        document_.caret() - document_.lines().line_start(document_.text(), caret.line));
    const int x = kLeftMargin + static_cast<int>(layout->x_of_index(caret.row, index));
    return {x, kTopMargin + screen_row * height, 1, height};
}

void GbkEditBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int row_height = wrap_settings().row_height;
    const QRectF clip = event->rect();
    const std::size_t selection_start = document_.selection_start();
    const std::size_t selection_end = document_.selection_end();
    const bool show_selection = hasFocus() && selection_start != selection_end;
    const bool show_caret = hasFocus() && caret_shown_;
    const std::size_t caret_line = document_.lines().line_of(document_.text(), document_.caret());

    // y starts above the margin by the rows of top_.line that are scrolled off, so a line partly
    // above the view is drawn from its first row and clipped.
    int y = kTopMargin - top_.row * row_height;  // the top of the logical line
    for (std::size_t line = top_.line;
         line < document_.lines().line_count() && y < viewport()->height(); ++line) {
        const auto layout = layout_of(line);
        const std::size_t start = document_.lines().line_start(document_.text(), line);
        const std::size_t end = start + layout->byte_length();
        const QPointF origin(kLeftMargin, y);
        int from = 0;
        int to = 0;
        if (show_selection && selection_start < end && selection_end > start) {
            from = layout->index_of_offset(std::max(selection_start, start) - start);
            to = layout->index_of_offset(std::min(selection_end, end) - start);
        }
        layout->draw(painter, origin, clip, from, to, palette());
        if (line == caret_line) {
            const int index = layout->index_of_offset(document_.caret() - start);
            // The preedit is drawn underlined at the caret on a box filled with the base colour,
            // in place of the caret. It covers the text after it rather than pushing that text
            // aside.
            if (!preedit_.isEmpty()) {
                const int row = layout->row_of_index(index);
                const QPointF at(origin.x() + layout->x_of_index(row, index),
                                 origin.y() + row * row_height);
                QFont underlined = font();
                underlined.setUnderline(true);
                const QFontMetrics metrics(underlined);
                const QRectF box(at, QSizeF(metrics.horizontalAdvance(preedit_), row_height));
                painter.fillRect(box, palette().brush(QPalette::Base));
                painter.setFont(underlined);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, preedit_);
                painter.setFont(font());
            } else if (show_caret) {
                layout->draw_caret(painter, origin, index);
            }
        }
        y += layout->row_count() * row_height;
    }
}

}  // namespace zerlith
