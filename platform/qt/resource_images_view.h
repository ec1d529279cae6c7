// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QString>

class QPainter;

namespace kelvra {

// The program's images are SVG files in the Qt resource, named by their resource number or
// name (":/images/160.svg", ":/images/cur_spanner.svg"). They are rendered for the device
// pixel ratio at hand, so they stay sharp at any scale.
QString ImagePath(const QString& name);
// An SVG file rendered to fill a pixmap of the logical size for the device pixel ratio; a null
// pixmap when the file is no valid SVG.
QPixmap RenderSvg(const QString& file, QSize size, qreal devicePixelRatio);
bool HasImage(const QString& name);
// The image at its logical size (width × height) for the given device pixel ratio; a null
// pixmap when the image does not exist.
QPixmap ImagePixmap(const QString& name, int width, int height, qreal devicePixelRatio);
// Draws an image at its logical size with its top left corner at (x, y); nothing when missing.
void DrawImage(QPainter& painter, const QString& name, int x, int y, int width, int height);

} // namespace kelvra

#include <QCursor>

namespace kelvra {
// A cursor drawn from an image of 32 × 32 logical pixels with its hot spot at (x, y).
QCursor ImageCursor(const QString& name, int hotX, int hotY);
} // namespace kelvra
