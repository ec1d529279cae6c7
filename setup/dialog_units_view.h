#pragma once

#include <QFont>
#include <QRect>

namespace setup {

// The installer's dialogs are laid out in dialog units of their font, as the Windows rule
// measures them: horizontal base = average advance of "A".."Z" and "a".."z", vertical = the
// font's height; a unit is a quarter (x) or an eighth (y) of that.
QFont dialogFont();
int dluToPixelX(int units, const QFont& font = dialogFont());
int dluToPixelY(int units, const QFont& font = dialogFont());
QRect dluRect(int x, int y, int width, int height, const QFont& font = dialogFont());

} // namespace setup
