#include "shell/qt/gbk_edit_box.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <utility>

#include "shell/qt/screen_text.h"

namespace zerlith {

GbkEditBox::GbkEditBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    sync_scroll_bar();
}

GbkEditBox::~GbkEditBox() = default;

void GbkEditBox::set_text(Text text) {
    document_.set_text(std::move(text));
    preferred_x_ = -1;
    top_ = {};
    content_changed();
    emit textChanged();
}

void GbkEditBox::append(const Text& text) {
    document_.append(text);
    preferred_x_ = -1;
    appending_ = true;
    content_changed();
    ensure_caret_visible();
    appending_ = false;
    emit textChanged();
}

void GbkEditBox::set_selection(std::size_t anchor, std::size_t caret) {
    document_.set_selection(anchor, caret);
    preferred_x_ = -1;
    ensure_caret_visible();
    viewport()->update();
}

Text GbkEditBox::selected_text() const {
    return document_.selected_text();
}

void GbkEditBox::user_edit(std::size_t pos, std::size_t removed, std::string_view inserted,
                           bool typing) {
    if (!document_.edit(pos, removed, inserted, typing))
        return;
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    restart_blinking();
    emit textChanged();
}

void GbkEditBox::replace_selection(std::string_view inserted, bool typing) {
    const std::size_t start = document_.selection_start();
    const std::size_t end = document_.selection_end();
    user_edit(start, end - start, inserted, typing);
}

void GbkEditBox::insert_typed(const QString& text) {
    const std::optional<Text> gbk = screen_to_gbk(text);
    if (!gbk) {
        QApplication::beep();
        return;
    }
    replace_selection(*gbk, true);
}

void GbkEditBox::history_edit_done() {
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    emit textChanged();
}

void GbkEditBox::undo() {
    if (document_.undo())
        history_edit_done();
}

void GbkEditBox::redo() {
    if (document_.redo())
        history_edit_done();
}

void GbkEditBox::copy() const {
    if (!document_.has_selection())
        return;
    QGuiApplication::clipboard()->setText(gbk_to_screen(selected_text()));
}

void GbkEditBox::cut() {
    if (!document_.has_selection())
        return;
    copy();
    delete_selection();
}

void GbkEditBox::paste() {
    const QString pasted = QGuiApplication::clipboard()->text();
    if (pasted.isEmpty())
        return;
    // As a Windows box takes the clipboard in its ANSI code page: a character without a GBK
    // form becomes '?', and the line ends stay as they came.
    replace_selection(screen_to_gbk_or_question_marks(pasted), false);
}

void GbkEditBox::select_all() {
    set_selection(0, document_.text().size());
}

void GbkEditBox::delete_selection() {
    replace_selection({}, false);
}

}  // namespace zerlith
