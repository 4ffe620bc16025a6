/*
 * Lets the style draw the button with its text removed, then draws the caption itself into the
 * contents rectangle, centred and wrapped at word breaks.
 */
#include "shell/qt/caption_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace zerlith {

CaptionButton::CaptionButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setCursor(Qt::PointingHandCursor);
    // Neither auto-default nor default, so Return pressed elsewhere in a dialog never presses it.
    setAutoDefault(false);
    setDefault(false);
}

void CaptionButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(),
                         caption, QPalette::ButtonText);
}

}  // namespace zerlith
