// SPDX-License-Identifier: MIT
#pragma once

#include "platform/qt/dialog_units_view.h"

#include <QFont>
#include <QRect>

namespace kelvra {

// The base units every window and dialog of Kelvra is laid out with: those of the font, but
// never below 8 × 16 px. The windows place pictures of fixed pixel size (the 66 × 61 front
// panel, the 100 × 55 tap changer, the 64 × 64 faces) and texts at fixed pixel offsets inside
// areas given in dialog units; those areas hold their texts only from 8 × 16 up, the dialog base
// units of a 96-dpi Windows desktop that the pictures' pixel sizes assume. An 8-point font on a
// 96-dpi screen measures only about 6 × 12. The installer has no such pictures and keeps the
// font's own units.
inline constexpr int kMinimumBaseUnitX = 8;
inline constexpr int kMinimumBaseUnitY = 16;
DialogBaseUnits LayoutBaseUnits(const QFont& font);

// The program-wide base units all layouts use, measured at 100 %; set once at start-up.
const DialogBaseUnits& dialogBaseUnits();
void setDialogBaseUnits(DialogBaseUnits units);

// The zoom of every layout in %, the one input that makes the desktop larger for a projector:
// dialog units, the layout font and the pictures' sizes all scale with it, so that texts and
// pictures are drawn anew at the larger size instead of being magnified.
int layoutZoom();
// Sets the zoom for what is laid out from now on.
void setLayoutZoom(int percent);
// Sets the zoom and gives every open window's explicitly set fonts, and the application's
// font where it is the layout font, their size at the new zoom. Positions and sizes are the
// windows' own business: the main window lays its surface out anew.
void applyLayoutZoom(int percent);

// Dialog units to pixels with the program's base units at the zoom: at 100 % exactly the
// Windows rule (n × base / 4 across, n × base / 8 down, truncated), at 150 % and 200 % those
// base units scaled before the division, so that every length grows by the factor to within a
// pixel.
inline int dluX(int n) {
    return static_cast<int>(static_cast<long long>(n) * dialogBaseUnits().x * layoutZoom() / 400);
}
inline int dluY(int n) {
    return static_cast<int>(static_cast<long long>(n) * dialogBaseUnits().y * layoutZoom() / 800);
}
inline QRect dluRect(int x, int y, int width, int height) {
    return {dluX(x), dluY(y), dluX(width), dluY(height)};
}

// A length given in the pictures' own pixels (their size at 100 %) at the zoom, rounded.
inline int zoomed(int px) {
    return (px * layoutZoom() + 50) / 100;
}

// The font Kelvra's windows are laid out and written with: the dialog font at the zoom.
QFont LayoutFont();

} // namespace kelvra
