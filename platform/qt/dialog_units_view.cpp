// SPDX-License-Identifier: MIT
#include "platform/qt/dialog_units_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace kelvra {

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font) {
    // Whole pixels, as the Windows rule has them: the extent of the whole string (kerning
    // included) and the integer height, then (extent / 26 + 1) / 2, i.e. extent / 52 rounded
    // half up.
    const QFontMetrics metrics(font);
    const int extent = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits units;
    units.x = (extent / 26 + 1) / 2;
    units.y = metrics.height();
    return units;
}

QFont DialogFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    // Without Arial, a sans-serif face comes closest to the pictures' and templates' look.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace kelvra
