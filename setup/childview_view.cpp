// SPDX-License-Identifier: MIT
#include "setup/childview_view.h"

#include "setup/images_view.h"

#include <QPainter>

namespace setup {

CChildView::CChildView(int product, QWidget* parent) : QWidget(parent), m_product(product) {
    setAutoFillBackground(false);
    setCursor(Qt::ArrowCursor);
}

// Any number outside 1..5 gets the placeholder title.
QString CChildView::titleFor(int product) {
    switch (product) {
    case 1:
        return QStringLiteral("Ardmo Setup");
    case 2:
        return QStringLiteral("Belcor Setup");
    case 3:
        return QStringLiteral("Kelvra Setup");
    case 4:
        return QStringLiteral("Cydra Setup");
    case 5:
        return QStringLiteral("Dolvin Setup");
    default:
        return QStringLiteral("AppName");
    }
}

void CChildView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const int width = this->width();
    const int height = this->height();

    painter.fillRect(0, 0, width, 80, Qt::white);
    // 64 bands from white to deep blue between the white band and the bottom bar.
    const int gradient = height - 170;
    for (int i = 0; i < 64; ++i) {
        // Integer division spreads the remainder over the bands, so together they cover exactly
        // 80..80+gradient with no gaps. With gradient 330, band 0 covers 80..85 and band 63 covers
        // 404..410. The last band's colour, (4, 4, 129), equals the bottom bar's.
        const int top = 80 + i * gradient / 64;
        const int bottom = 80 + (i + 1) * gradient / 64;
        const int level = 255 - (i * 255) / 64;
        painter.fillRect(0, top, width, bottom - top, QColor(level, level, 255 - 2 * i));
    }
    painter.fillRect(0, height - 90, width, 90, QColor(4, 4, 129));

    painter.drawPixmap(370, 10, setupBitmap(131));
    const QPixmap product = setupBitmap(productBitmapId(m_product));
    // The same product picture is drawn three times, 99 pixels apart.
    for (int y : {60, 159, 258}) {
        painter.drawPixmap(60, y, product);
    }

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(45);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    const QString title = titleFor(m_product);
    const int flags = Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(Qt::black);
    // The black shadow is drawn first, 3 pixels down and right, and the white text over it. Both
    // are right-aligned to end near x 550.
    painter.drawText(QRect(QPoint(203, 253), QPoint(553, height)), flags, title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(200, 250), QPoint(550, height)), flags, title);
}

} // namespace setup
