// SPDX-License-Identifier: MIT
#include "kelvra/controls/dialogunits_view.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kelvra {

DialogBaseUnits LayoutBaseUnits(const QFont& font) {
    DialogBaseUnits units = ComputeDialogBaseUnits(font);
    // Each axis is raised on its own. A font measuring 6 × 12 gives 8 × 16, and one measuring 9 ×
    // 14 gives 9 × 16.
    units.x = std::max(units.x, kMinimumBaseUnitX);
    units.y = std::max(units.y, kMinimumBaseUnitY);
    return units;
}

namespace {
DialogBaseUnits& storedUnits() {
    static DialogBaseUnits units;
    return units;
}

int& storedZoom() {
    static int zoom = 100;
    return zoom;
}

QFont fontAt(int percent) {
    QFont font = DialogFont();
    // Only the point size is scaled. A 9-point dialog font at 150 % becomes 13.5 points.
    font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    return font;
}

// The font at another zoom: a size in points scales exactly, one in pixels to the nearest.
QFont rescaled(QFont font, int from, int to) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * to / from);
    } else if (font.pixelSize() > 0) {
        // A pixel size is rounded and kept at 1 or more. For example, 13 px going from 100 to 150
        // gives 19.5, which becomes 20.
        font.setPixelSize(std::max(
            1, static_cast<int>(std::lround(static_cast<double>(font.pixelSize()) * to / from))));
    }
    return font;
}
} // namespace

const DialogBaseUnits& dialogBaseUnits() {
    return storedUnits();
}

void setDialogBaseUnits(DialogBaseUnits units) {
    storedUnits() = units;
}

int layoutZoom() {
    return storedZoom();
}

void setLayoutZoom(int percent) {
    // Zero or a negative percent becomes 1, so rescaled() never divides by a zero old zoom.
    storedZoom() = std::max(1, percent);
}

void applyLayoutZoom(int percent) {
    // The old and new zoom are read back through layoutZoom(), so the clamped values are compared.
    // Applying the current zoom again changes no font.
    const int from = layoutZoom();
    setLayoutZoom(percent);
    const int to = layoutZoom();
    if (from == to || qApp == nullptr) {
        return;
    }
    // A widget without a font of its own follows its parent's or the application's.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->testAttribute(Qt::WA_SetFont)) {
            widget->setFont(rescaled(widget->font(), from, to));
        }
    }
    // The application font is replaced only while it still equals the layout font at the old zoom,
    // so a font set otherwise stays as it is.
    if (QApplication::font() == fontAt(from)) {
        QApplication::setFont(fontAt(to));
    }
}

QFont LayoutFont() {
    return fontAt(layoutZoom());
}

} // namespace kelvra
