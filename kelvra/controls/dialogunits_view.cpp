#include "kelvra/controls/dialogunits_view.h"

#include <algorithm>

namespace kelvra {

DialogBaseUnits LayoutBaseUnits(const QFont& font) {
    DialogBaseUnits units = ComputeDialogBaseUnits(font);
    units.x = std::max(units.x, kMinimumBaseUnitX);
    units.y = std::max(units.y, kMinimumBaseUnitY);
    return units;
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
