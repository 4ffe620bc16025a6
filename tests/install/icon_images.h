#pragma once
// Icons as images, to compare the installed icon files with what the window shows.

#include <QImage>

#include <string>
#include <vector>

namespace zerlith::install {

// The images a window offers the desktop in _NET_WM_ICON, read from what
// `xprop -notype _NET_WM_ICON 32c` prints: "_NET_WM_ICON = 16, 16, 4294967295, ...", a width
// and a height, then one cardinal a pixel, ARGB, for each image in turn.
std::vector<QImage> net_wm_icon_images(const std::string& xprop_output);

// The largest difference of one channel of one pixel between two images of the same size,
// both premultiplied as they are painted; -1 when their sizes differ.
int largest_channel_difference(const QImage& a, const QImage& b);

// The image of an SVG file drawn on a transparent square of `side` pixels; null when the file
// cannot be read.
QImage svg_drawn_at(const std::string& svg_file, int side);

}  // namespace zerlith::install
