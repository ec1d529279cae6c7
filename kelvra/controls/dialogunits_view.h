#pragma once

#include "kelvra/params/shared_utils.h"
#include "platform/qt/dialog_units_view.h"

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

// The program-wide base units all layouts use; set once at start-up.
const DialogBaseUnits& dialogBaseUnits();
void setDialogBaseUnits(DialogBaseUnits units);

// Dialog units to pixels with the program's base units.
inline int dluX(int n) {
    return DluToPixelX(static_cast<std::uint32_t>(n),
                       static_cast<std::uint32_t>(dialogBaseUnits().x));
}
inline int dluY(int n) {
    return DluToPixelY(static_cast<std::uint32_t>(n),
                       static_cast<std::uint32_t>(dialogBaseUnits().y));
}
inline QRect dluRect(int x, int y, int width, int height) {
    return {dluX(x), dluY(y), dluX(width), dluY(height)};
}

} // namespace kelvra
