#pragma once
// The window model's places and sizes as Qt takes them.

#include <QRect>
#include <QSize>

#include "shell/model/window_model.h"

namespace zerlith {

inline QRect to_qrect(const Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

inline QSize to_qsize(const Size& size) {
    return {size.width, size.height};
}

}  // namespace zerlith
