/*
 * Paints the icon afresh at each listed size rather than scaling one image, and gathers the images
 * into one QIcon, from which the platform takes the size it needs.
 */
#include "shell/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace zerlith {

namespace {

QPixmap drawn_at(int side) {
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 90, 180));
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.setBrush(Qt::white);
    // The side is split into eighths: at 32 pixels a unit is 4, so the bars are 4 wide, start at x
    // 8, 14 and 20, and rise 6, 11 and 16 pixels above y 24.
    const qreal unit = side / 8.0;
    for (int bar = 0; bar < 3; ++bar) {
        const qreal height = unit * (1.5 + 1.25 * bar);
        painter.drawRect(QRectF(unit * (2 + 1.5 * bar), unit * 6 - height, unit, height));
    }
    return image;
}

}  // namespace

QIcon program_icon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawn_at(side));
    return icon;
}

}  // namespace zerlith
