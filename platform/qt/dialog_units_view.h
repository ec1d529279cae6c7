// SPDX-License-Identifier: MIT
#pragma once

class QFont;

namespace kelvra {

// The dialog base units of a font in pixels, by the Windows rule: horizontal = the advance of
// "A".."Z" and "a".."z" together, averaged over the 52 letters and rounded half up; vertical =
// the font's height. A horizontal dialog unit is a quarter of the first, a vertical one an
// eighth of the second. Both programs lay out their windows with this one rule.
struct DialogBaseUnits {
    int x = 8;
    int y = 16;
};

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font);

// The font the dialogs are laid out and measured with: Arial, 8 points.
QFont DialogFont();

} // namespace kelvra
