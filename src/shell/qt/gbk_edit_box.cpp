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
    count_change(false);  // a whole new text, even one that begins with the old
    bytes_ = std::move(text);
    lines_.rebuild(bytes_);
    history_.clear();
    caret_ = anchor_ = 0;
    preferred_x_ = -1;
    top_ = {};
    content_changed();
    emit textChanged();
}

void GbkEditBox::append(const Text& text) {
    const std::size_t end = bytes_.size();
    const std::size_t added = text.size();
    count_change(true);
    bytes_.append(text);
    lines_.update(bytes_, end, 0, added);
    caret_ = anchor_ = bytes_.size();
    preferred_x_ = -1;
    history_.end_typing_run();
    appending_ = true;
    content_changed();
    ensure_caret_visible();
    appending_ = false;
    emit textChanged();
}

void GbkEditBox::set_selection(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, bytes_.size());
    caret_ = std::min(caret, bytes_.size());
    preferred_x_ = -1;
    history_.end_typing_run();
    ensure_caret_visible();
    viewport()->update();
}

Text GbkEditBox::selected_text() const {
    const auto [start, end] = std::minmax(anchor_, caret_);
    return bytes_.substr(start, end - start);
}

void GbkEditBox::count_change(bool appended) {
    last_change_.number += 1;
    last_change_.appended_at = appended ? std::optional(bytes_.size()) : std::nullopt;
}

void GbkEditBox::replace_bytes(std::size_t pos, std::size_t removed, std::string_view inserted) {
    count_change(pos == bytes_.size() && removed == 0);
    bytes_.replace(pos, removed, inserted.data(), inserted.size());
    lines_.update(bytes_, pos, removed, inserted.size());
}

void GbkEditBox::user_edit(std::size_t pos, std::size_t removed, std::string_view inserted,
                           bool typing) {
    if (removed == 0 && inserted.empty())
        return;
    history_.record({pos, bytes_.substr(pos, removed), Text(inserted)}, typing);
    replace_bytes(pos, removed, inserted);
    caret_ = anchor_ = pos + inserted.size();
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    restart_blinking();
    emit textChanged();
}

void GbkEditBox::replace_selection(std::string_view inserted, bool typing) {
    const auto [start, end] = std::minmax(anchor_, caret_);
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

void GbkEditBox::apply_history_edit(std::size_t pos, std::size_t removed,
                                    std::string_view inserted) {
    replace_bytes(pos, removed, inserted);
    caret_ = anchor_ = pos + inserted.size();
    preferred_x_ = -1;
    content_changed();
    ensure_caret_visible();
    emit textChanged();
}

void GbkEditBox::undo() {
    std::optional<edit_box::Edit> edit = history_.take_undo();
    if (!edit)
        return;
    if (bytes_.compare(edit->pos, edit->inserted.size(), edit->inserted) != 0) {
        history_.clear();  // cannot happen while only the box changes its bytes
        return;
    }
    apply_history_edit(edit->pos, edit->inserted.size(), edit->removed);
}

void GbkEditBox::redo() {
    std::optional<edit_box::Edit> edit = history_.take_redo();
    if (!edit)
        return;
    if (bytes_.compare(edit->pos, edit->removed.size(), edit->removed) != 0) {
        history_.clear();
        return;
    }
    apply_history_edit(edit->pos, edit->removed.size(), edit->inserted);
}

void GbkEditBox::copy() const {
    if (anchor_ == caret_)
        return;
    QGuiApplication::clipboard()->setText(gbk_to_screen(selected_text()));
}

void GbkEditBox::cut() {
    if (anchor_ == caret_)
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
    set_selection(0, bytes_.size());
}

void GbkEditBox::delete_selection() {
    replace_selection({}, false);
}

}  // namespace zerlith
