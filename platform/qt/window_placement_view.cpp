// SPDX-License-Identifier: MIT
#include "platform/qt/window_placement_view.h"

#include <algorithm>
#include <limits>

namespace kelvra {

QPoint FreePlaceNear(const QRect& screen, QSize size, QPoint wanted, const QList<QRect>& keepClear,
                     int gap) {
    const int w = size.width();
    const int h = size.height();
    QList<QRect> blocked;
    blocked.reserve(keepClear.size());
    for (const QRect& r : keepClear) {
        if (r.isValid()) {
            // Each valid rectangle is grown by gap on every side, so a plain intersection test
            // below keeps the window at least gap pixels away from it; invalid (empty) rectangles
            // block nothing.
            blocked.append(r.adjusted(-gap, -gap, gap, gap));
        }
    }
    // The nearest free corner lies on wanted's own line or column, on the screen's edges, or
    // right beside a blocked rectangle: trying every pair of these coordinates finds it.
    QList<int> xs{wanted.x(), screen.left(), screen.right() - w + 1};
    QList<int> ys{wanted.y(), screen.top(), screen.bottom() - h + 1};
    for (const QRect& r : blocked) {
        // A candidate at r.left() - w puts the window's last column just left of the grown
        // rectangle: with left 100 and w 50, x is 50 and the window covers 50..99.
        xs << r.left() - w << r.right() + 1;
        ys << r.top() - h << r.bottom() + 1;
    }
    bool found = false;
    QPoint best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int x : xs) {
        for (int y : ys) {
            const QRect place(x, y, w, h);
            if (!screen.contains(place)) {
                continue;
            }
            const qint64 dx = x - wanted.x();
            const qint64 dy = y - wanted.y();
            const qint64 distance = dx * dx + dy * dy;
            // Distances are squared in 64 bits so large screens cannot overflow. The costlier
            // intersection test runs only for strictly nearer places, so on a tie the first
            // candidate tried is kept, and wanted's own coordinates come first.
            if (distance >= bestDistance) {
                continue;
            }
            const bool free =
                std::none_of(blocked.cbegin(), blocked.cend(),
                             [&place](const QRect& r) { return r.intersects(place); });
            if (free) {
                found = true;
                best = QPoint(x, y);
                bestDistance = distance;
            }
        }
    }
    if (found) {
        return best;
    }
    // std::max keeps the clamp range valid when the window is larger than the screen: with left 0,
    // right 799 and w 900 the upper bound would be -100, so x becomes 0 and the window hangs off
    // the right and bottom.
    return {std::clamp(wanted.x(), screen.left(), std::max(screen.left(), screen.right() - w + 1)),
            std::clamp(wanted.y(), screen.top(), std::max(screen.top(), screen.bottom() - h + 1))};
}

} // namespace kelvra
