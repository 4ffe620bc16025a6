/*
 * Reads the desktop's view of a window icon from xprop's text, draws an SVG at a chosen size, and
 * measures how far two images differ. The install tests join them: images parsed from _NET_WM_ICON
 * and SVG drawings are each measured against the installed PNG of the same size. Both sides are
 * premultiplied before they are compared, so colour hidden under zero alpha never counts.
 */
#include "install/icon_images.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace zerlith::install {

namespace {

// With alpha 0, premultiplying zeroes red, green and blue, so fully transparent pixels compare
// equal whatever colour they carried.
QImage premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::vector<QImage> net_wm_icon_images(const std::string& xprop_output) {
    std::vector<QImage> images;
    // Only the text after the first '=' holds numbers; output with no '=' gives no images.
    const std::size_t values = xprop_output.find('=');
    if (values == std::string::npos)
        return images;
    std::string numbers = xprop_output.substr(values + 1);
    // Turning commas into spaces lets >> read each number, e.g. "= 16, 16, 4294967295" becomes "
    // 16  16  4294967295".
    for (char& c : numbers) {
        if (c == ',')
            c = ' ';
    }
    std::istringstream in(numbers);
    int width = 0;
    int height = 0;
    // Each image opens with its width and height. Reading ends at the end of the text or at a
    // non-number, and a zero or negative size also ends it, keeping the images already read.
    while (in >> width >> height) {
        if (width <= 0 || height <= 0)
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned long argb = 0;
                // A pixel list cut short ends the parse: the images completed so far are returned
                // and the partial one is dropped.
                if (!(in >> argb))
                    return images;
                // The cardinal is stored as it is, non-premultiplied ARGB, matching Format_ARGB32.
                image.setPixel(x, y, static_cast<QRgb>(argb));
            }
        }
        images.push_back(image);
    }
    return images;
}

int largest_channel_difference(const QImage& a, const QImage& b) {
    // -1 is reserved for images that cannot be compared; the tests reject it with a separate check
    // for a result of at least 0.
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return -1;
    const QImage first = premultiplied(a);
    const QImage second = premultiplied(b);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            // The maximum over every channel of every pixel; e.g. alpha 128 against 127 and red 60
            // against 62 gives 2.
            largest =
                std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

QImage svg_drawn_at(const std::string& svg_file, int side) {
    QSvgRenderer renderer(QString::fromStdString(svg_file));
    if (!renderer.isValid())
        return {};
    // A new QImage's pixels are uninitialised, so the square is cleared to transparent before
    // drawing.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

}  // namespace zerlith::install
