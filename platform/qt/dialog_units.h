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
// The font every dialog and layout is measured with: Arial, 8 points.
QFont DialogFont();

// The program-wide base units all layouts use; set once at start-up.
const DialogBaseUnits& dialogBaseUnits();
void setDialogBaseUnits(DialogBaseUnits units);

} // namespace kelvra
