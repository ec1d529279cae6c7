#pragma once

class QFont;

namespace kelvra {

// The dialog base units in pixels, by the Windows rule: horizontal = the average advance of
// "A".."Z" and "a".."z", rounded; vertical = the font's height.
struct DialogBaseUnits {
    int x = 8;
    int y = 16;
};

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font);
// The base units every window and dialog is laid out with: those of the font, but never below
// 8 × 16 px. The windows place pictures of fixed pixel size (the 66 × 61 front panel, the
// 100 × 55 tap changer, the 64 × 64 faces) and texts at fixed pixel offsets inside areas given
// in dialog units; those areas hold their texts only from 8 × 16 up, the dialog base units of
// a 96-dpi Windows desktop that the pictures' pixel sizes assume. An 8-point font on a 96-dpi
// screen measures only about 6 × 12.
inline constexpr int kMinimumBaseUnitX = 8;
inline constexpr int kMinimumBaseUnitY = 16;
DialogBaseUnits LayoutBaseUnits(const QFont& font);
// The font every dialog and layout is measured with: Arial, 8 points.
QFont DialogFont();

// The program-wide base units all layouts use; set once at start-up.
const DialogBaseUnits& dialogBaseUnits();
void setDialogBaseUnits(DialogBaseUnits units);

} // namespace kelvra
