// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPainter>

#include <algorithm>

namespace kelvra {

// Drawing with the Windows conventions the windows were laid out for: an axis-parallel line
// includes its start point and excludes its end point; a rectangle's outline runs along
// left..right-1 and top..bottom-1. Filling whole pixels keeps the edges crisp at any scale.
inline void DrawSegment(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color) {
    if (y1 == y2 && x1 != x2) {
        const int from = x2 > x1 ? x1 : x2 + 1;
        const int to = x2 > x1 ? x2 - 1 : x1;
        p.fillRect(from, y1, to - from + 1, 1, color);
    } else if (x1 == x2 && y1 != y2) {
        const int from = y2 > y1 ? y1 : y2 + 1;
        const int to = y2 > y1 ? y2 - 1 : y1;
        p.fillRect(x1, from, 1, to - from + 1, color);
    }
}

// A polyline of two axis-parallel segments through a corner; the corner belongs to both.
inline void DrawCorner(QPainter& p, int x1, int y1, int cx, int cy, int x2, int y2,
                       const QColor& color) {
    DrawSegment(p, x1, y1, cx, cy, color);
    DrawSegment(p, cx, cy, x2, y2, color);
}

inline void DrawOutlinedRect(QPainter& p, int left, int top, int right, int bottom,
                             const QColor& outline, const QColor& fill) {
    if (right <= left || bottom <= top) {
        return;
    }
    p.fillRect(left, top, right - left, bottom - top, outline);
    if (right - left > 2 && bottom - top > 2) {
        p.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2, fill);
    }
}

} // namespace kelvra
