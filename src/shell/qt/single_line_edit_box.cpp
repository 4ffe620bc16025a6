#include "shell/qt/single_line_edit_box.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QValidator>

#include <limits>

#include "shell/qt/screen_text.h"

namespace zerlith {

namespace {

class GbkOnlyValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*position*/) const override {
        return screen_to_gbk(input).has_value() ? Acceptable : Invalid;
    }
};

}  // namespace

SingleLineEditBox::SingleLineEditBox(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());  // QLineEdit stops at 32767 characters
    setValidator(new GbkOnlyValidator(this));
    // textEdited covers typing, deleting, pasting, cutting, undoing and redoing, and none of
    // the sets made through this class.
    connect(this, &QLineEdit::textEdited, this, &SingleLineEditBox::changed);
}

Text SingleLineEditBox::gbk_text() const {
    return screen_to_gbk_or_question_marks(text());
}

void SingleLineEditBox::set_gbk_text(const Text& text) {
    setText(gbk_to_screen(text));
    emit changed();
}

void SingleLineEditBox::append_gbk_text(const Text& text) {
    setText(this->text() + gbk_to_screen(text));
    end(false);
    emit changed();
}

void SingleLineEditBox::paste_as_gbk() {
    if (isReadOnly())
        return;
    const QString pasted = QGuiApplication::clipboard()->text();
    end_undo_step();
    // What is inserted has a GBK form throughout, so the validator takes it.
    insert(gbk_to_screen(screen_to_gbk_or_question_marks(pasted)));
}

void SingleLineEditBox::end_undo_step() {
    // QLineEdit's undo joins an insertion to the typing before it unless the caret has moved
    // in between, as its own paste makes sure; a selection is removed as a step of its own.
    if (hasSelectedText() || text().isEmpty())
        return;
    const int caret = cursorPosition();
    setCursorPosition(caret > 0 ? caret - 1 : caret + 1);
    setCursorPosition(caret);
}

void SingleLineEditBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        paste_as_gbk();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

std::unique_ptr<QMenu> SingleLineEditBox::create_context_menu() {
    auto menu = std::make_unique<QMenu>(this);
    const bool has_selection = hasSelectedText();
    menu->addAction(tr("&Undo"), this, &QLineEdit::undo)->setEnabled(isUndoAvailable());
    menu->addAction(tr("&Redo"), this, &QLineEdit::redo)->setEnabled(isRedoAvailable());
    menu->addSeparator();
    menu->addAction(tr("Cu&t"), this, &QLineEdit::cut)->setEnabled(has_selection);
    menu->addAction(tr("&Copy"), this, &QLineEdit::copy)->setEnabled(has_selection);
    menu->addAction(tr("&Paste"), this, &SingleLineEditBox::paste_as_gbk);
    menu->addAction(tr("Delete"), this, &QLineEdit::del)->setEnabled(has_selection);
    menu->addSeparator();
    menu->addAction(tr("Select &All"), this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    return menu;
}

void SingleLineEditBox::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = create_context_menu();
    menu->exec(event->globalPos());
}

}  // namespace zerlith
