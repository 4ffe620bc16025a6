/*
 * Draws the program's icon with QPainter and adds one pixmap of it for each side in
 * kProgramIconSides to a single QIcon.
 */
#include "shell/qt/program_icon.h"

#include <QPixmap>

namespace zerlith {

void paint_program_icon(QPainter& painter, qreal side) {
    // save() and restore() hand the painter back to the caller in its earlier state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 90, 180));
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.setBrush(Qt::white);
    // For side 32 the unit is 4: the bars stand at x 8, 14 and 20, each 4 wide and 6, 11 and 16
    // tall, all with their bottoms at y 24.
    const qreal unit = side / 8.0;
    for (int bar = 0; bar < 3; ++bar) {
        const qreal height = unit * (1.5 + 1.25 * bar);
        painter.drawRect(QRectF(unit * (2 + 1.5 * bar), unit * 6 - height, unit, height));
    }
    painter.restore();
}

QImage program_icon_image(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the disc stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint_program_icon(painter, side);
    return image;
}

QIcon program_icon() {
    QIcon icon;
    for (const int side : kProgramIconSides)
        icon.addPixmap(QPixmap::fromImage(program_icon_image(side)));
    return icon;
}

}  // namespace zerlith
