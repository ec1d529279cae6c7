// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelvra {

// Where a window of the given outer size goes: of all places inside screen whose rectangle
// keeps gap pixels away from every rectangle of keepClear, the one whose top-left corner is
// nearest to wanted. Without any such place, wanted moved just far enough to lie on the screen.
QPoint FreePlaceNear(const QRect& screen, QSize size, QPoint wanted, const QList<QRect>& keepClear,
                     int gap);

} // namespace kelvra
