#pragma once
// The program's icon, for the title bar and the task bar, and the one drawing behind it that
// the icon files of an installation are made from.

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <array>

namespace zerlith {

// The sides, in pixels, at which the icon is drawn for the window and for the desktop.
inline constexpr std::array kProgramIconSides = {16, 24, 32, 48, 64, 128, 256};

// Three rising bars, the weight of a site, on a blue disc, in the square (0, 0, side, side)
// of the painter.
void paint_program_icon(QPainter& painter, qreal side);

// The drawing at one size, on a transparent square.
QImage program_icon_image(int side);

// The drawing at each of kProgramIconSides.
QIcon program_icon();

}  // namespace zerlith
