// SPDX-License-Identifier: MIT
#pragma once

#include "platform/qt/dialog_units_view.h"

#include <QFont>
#include <QRect>

namespace setup {

// The installer's dialogs are laid out in dialog units of their font (kelvra::DialogFont), with
// the font's own base units (kelvra::ComputeDialogBaseUnits): a unit is a quarter (x) or an
// eighth (y) of the base unit. Unlike Kelvra's windows, nothing raises them to 8 × 16.
int dluToPixelX(int units, const QFont& font = kelvra::DialogFont());
int dluToPixelY(int units, const QFont& font = kelvra::DialogFont());
QRect dluRect(int x, int y, int width, int height, const QFont& font = kelvra::DialogFont());

} // namespace setup
