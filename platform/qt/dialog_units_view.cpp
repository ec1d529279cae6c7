#include "platform/qt/dialog_units_view.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kelvra {

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal total = 0;
    for (char c = 'A'; c <= 'Z'; ++c) {
        total += metrics.horizontalAdvance(QChar(c));
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        total += metrics.horizontalAdvance(QChar(c));
    }
    DialogBaseUnits units;
    units.x = static_cast<int>(std::lround(total / 52.0));
    units.y = static_cast<int>(std::lround(metrics.height()));
    return units;
}

DialogBaseUnits LayoutBaseUnits(const QFont& font) {
    DialogBaseUnits units = ComputeDialogBaseUnits(font);
    units.x = std::max(units.x, kMinimumBaseUnitX);
    units.y = std::max(units.y, kMinimumBaseUnitY);
    return units;
}

QFont DialogFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

namespace {
DialogBaseUnits& storedUnits() {
    static DialogBaseUnits units;
    return units;
}
} // namespace

const DialogBaseUnits& dialogBaseUnits() {
    return storedUnits();
}

void setDialogBaseUnits(DialogBaseUnits units) {
    storedUnits() = units;
}

} // namespace kelvra
