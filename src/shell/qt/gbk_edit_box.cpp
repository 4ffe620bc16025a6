/*
 * Sets up the edit box widget and carries text across its boundary with the toolkit. Typed and
 * input-method text is encoded to GBK, and is refused with a beep when it cannot be. The clipboard
 * is written by decoding the GBK bytes, and is read with unencodable characters turned into '?'.
 */
#include "shell/qt/gbk_edit_box.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include "shell/qt/screen_text.h"

namespace zerlith {

GbkEditBox::GbkEditBox(QWidget* parent)
    : QAbstractScrollArea(parent), edit_box::Editor(edit_box::UndoManners{}) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // The vertical bar is always shown and there is no horizontal bar, since lines wrap at the
    // viewport's width.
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
    // Gives the bar its range and page step at once, before any text is set.
    sync_scroll_bar();
}

GbkEditBox::~GbkEditBox() = default;

void GbkEditBox::tell_text_changed() {
    emit textChanged();
}

void GbkEditBox::insert_typed(const QString& text) {
    const std::optional<Text> gbk = screen_to_gbk(text);
    // The whole string is refused when any character lacks a GBK form; none of it is inserted.
    if (!gbk) {
        QApplication::beep();
        return;
    }
    replace_selection(*gbk, true);
}

void GbkEditBox::put_on_clipboard(const Text& text) const {
    QGuiApplication::clipboard()->setText(gbk_to_screen(text));
}

std::optional<Text> GbkEditBox::text_on_clipboard() {
    const QString pasted = QGuiApplication::clipboard()->text();
    // An empty clipboard, or one holding no text, pastes nothing.
    if (pasted.isEmpty())
        return std::nullopt;
    // As a Windows box takes the clipboard in its ANSI code page: a character without a GBK
    // form becomes '?', and the line ends stay as they came.
    return screen_to_gbk_or_question_marks(pasted);
}

}  // namespace zerlith
