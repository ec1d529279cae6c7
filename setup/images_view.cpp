// SPDX-License-Identifier: MIT
#include "setup/images_view.h"

#include "platform/qt/resource_images_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace setup {

namespace {

// The installer's pictures keep their pixel sizes, as its dialogs do.
QPixmap renderSvg(const QString& resource, QSize size) {
    return kelvra::RenderSvg(resource, size, 1.0);
}

// Drawn in the 16 x 16 pixel grid: a body and a tab on its upper left, and for an open folder a
// lighter slanted front over the body.
void drawFolder(QPainter& p, bool open) {
    p.setPen(QColor(120, 90, 10));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 5, 2);
    if (open) {
        QPainterPath front;
        front.moveTo(1, 14);
        front.lineTo(4, 7);
        front.lineTo(15, 7);
        front.lineTo(12, 14);
        front.closeSubpath();
        p.setBrush(QColor(255, 225, 130));
        p.drawPath(front);
    }
}

// A drive body with a small green light at its lower right; the callers add their own marks on
// top.
void drawDrive(QPainter& p, const QColor& body) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(body);
    p.drawRect(1, 5, 13, 7);
    p.setBrush(QColor(0, 200, 0));
    p.setPen(Qt::NoPen);
    p.drawRect(11, 9, 2, 2);
}

} // namespace

// Products 4 and 5 share one picture; an unknown product gets the plain picture 130.
int productBitmapId(int product) {
    switch (product) {
    case 1:
        return 134;
    case 2:
        return 135;
    case 3:
        return 136;
    case 4:
    case 5:
        return 137;
    default:
        return 130;
    }
}

QPixmap setupBitmap(int id) {
    // All product pictures share this size; only the banner differs.
    const QSize picture(100, 92);
    switch (id) {
    case 131:
        return renderSvg(QStringLiteral(":/setup/banner.svg"), QSize(208, 50));
    case 130:
        return renderSvg(QStringLiteral(":/setup/product_none.svg"), picture);
    case 134:
        return renderSvg(QStringLiteral(":/setup/product_ardmo.svg"), picture);
    case 135:
        return renderSvg(QStringLiteral(":/setup/product_belcor.svg"), picture);
    case 136:
        return renderSvg(QStringLiteral(":/setup/product_kelvra.svg"), picture);
    case 137:
        return renderSvg(QStringLiteral(":/setup/product_cydra.svg"), picture);
    default:
        return {};
    }
}

QPixmap setupIcon(int size) {
    return renderSvg(QStringLiteral(":/setup/setup_icon.svg"), QSize(size, size));
}

// The indexes follow DriveImage; 4 and any unknown index fall to the default and draw the closed
// folder.
QPixmap driveImage(int index) {
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels, so it is cleared to transparent and only the drawn
    // shapes cover the tree's background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (index) {
    case 0:
        drawDrive(p, QColor(200, 200, 200));
        break;
    case 1:
        drawDrive(p, QColor(170, 200, 240));
        p.setPen(QColor(60, 60, 60));
        p.drawLine(3, 8, 8, 8);
        break;
    case 2:
        p.setPen(QColor(80, 80, 80));
        p.setBrush(QColor(220, 220, 240));
        p.drawEllipse(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawEllipse(6, 6, 3, 3);
        break;
    case 3:
        // The network image is the fixed drive with a stem and a base line below it.
        drawDrive(p, QColor(200, 200, 200));
        p.setPen(QPen(QColor(0, 100, 0), 2));
        p.drawLine(7, 12, 7, 15);
        p.drawLine(2, 15, 13, 15);
        break;
    case 5:
        drawFolder(p, true);
        break;
    default:
        drawFolder(p, false);
        break;
    }
    return pixmap;
}

} // namespace setup
