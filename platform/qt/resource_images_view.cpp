// SPDX-License-Identifier: MIT
#include "platform/qt/resource_images_view.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace kelvra {

QString ImagePath(const QString& name) {
    return QStringLiteral(":/images/%1.svg").arg(name);
}

bool HasImage(const QString& name) {
    return QFile::exists(ImagePath(name));
}

QPixmap ImagePixmap(const QString& name, int width, int height, qreal devicePixelRatio) {
    // Size and pixel ratio are part of the key, because each combination renders a different
    // pixmap: "up" at 16 by 16 and ratio 2 is cached as "kelvra:up:16x16@2".
    const QString key =
        QStringLiteral("kelvra:%1:%2x%3@%4").arg(name).arg(width).arg(height).arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    pixmap = RenderSvg(ImagePath(name), QSize(width, height), devicePixelRatio);
    // A null pixmap (a missing or invalid file) is not cached, so every call for it renders again.
    if (!pixmap.isNull()) {
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPixmap RenderSvg(const QString& file, QSize size, qreal devicePixelRatio) {
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        return {};
    }
    // Device pixels round up so the image is not cut short: 15 px at ratio 1.5 is 22.5, so 23.
    const QSize device(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QPixmap pixmap(device);
    // A new QPixmap's contents are undefined, so it is cleared first and the parts the SVG leaves
    // empty stay transparent.
    pixmap.fill(Qt::transparent);
    {
        // The painter's scope ends before the ratio is set and the pixmap is returned, so painting
        // on it is finished by then.
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    // Set after rendering, so the SVG fills every device pixel while the pixmap still draws at its
    // logical size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void DrawImage(QPainter& painter, const QString& name, int x, int y, int width, int height) {
    // A painter without a device draws at ratio 1.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = ImagePixmap(name, width, height, ratio);
    if (!pixmap.isNull()) {
        painter.drawPixmap(x, y, pixmap);
    }
}

} // namespace kelvra

#include <QGuiApplication>

namespace kelvra {
QCursor ImageCursor(const QString& name, int hotX, int hotY) {
    // Cursors are always rendered at 32 by 32 logical pixels, at the application's ratio, or at 1
    // without a QGuiApplication.
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    const QPixmap pixmap = ImagePixmap(name, 32, 32, ratio);
    // Without the image the cursor falls back to the ordinary arrow.
    if (pixmap.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    return QCursor(pixmap, hotX, hotY);
}
} // namespace kelvra
