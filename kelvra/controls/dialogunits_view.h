#pragma once

#include "kelvra/params/shared_utils.h"
#include "platform/qt/dialog_units_view.h"

#include <QRect>

namespace kelvra {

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
