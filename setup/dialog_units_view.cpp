#include "setup/dialog_units_view.h"

#include <QFontMetrics>
#include <QString>

namespace setup {

namespace {

int horizontalBase(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
}

int verticalBase(const QFont& font) {
    return QFontMetrics(font).height();
}

} // namespace

QFont dialogFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

int dluToPixelX(int units, const QFont& font) {
    return units * horizontalBase(font) / 4;
}

int dluToPixelY(int units, const QFont& font) {
    return units * verticalBase(font) / 8;
}

QRect dluRect(int x, int y, int width, int height, const QFont& font) {
    return {dluToPixelX(x, font), dluToPixelY(y, font), dluToPixelX(width, font),
            dluToPixelY(height, font)};
}

} // namespace setup
