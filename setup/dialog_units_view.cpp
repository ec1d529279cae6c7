// SPDX-License-Identifier: MIT
#include "setup/dialog_units_view.h"

namespace setup {

// Multiplies before dividing, so the result is truncated only once: with a base unit x of 7, 10
// units give 70 / 4 = 17 pixels.
int dluToPixelX(int units, const QFont& font) {
    return units * kelvra::ComputeDialogBaseUnits(font).x / 4;
}

int dluToPixelY(int units, const QFont& font) {
    return units * kelvra::ComputeDialogBaseUnits(font).y / 8;
}

// Position and size are converted separately, each truncated on its own axis.
QRect dluRect(int x, int y, int width, int height, const QFont& font) {
    return {dluToPixelX(x, font), dluToPixelY(y, font), dluToPixelX(width, font),
            dluToPixelY(height, font)};
}

} // namespace setup
