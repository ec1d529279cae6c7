// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>

namespace setup {

// The installer's bitmaps by their resource numbers: 131 the banner (208 x 50), 130 and 134 to
// 137 the product pictures (100 x 92). Null for any other number.
QPixmap setupBitmap(int id);
// The bitmap of a product number: 1 → 134, 2 → 135, 3 → 136, 4 and 5 → 137, else 130.
int productBitmapId(int product);
// The program's icon, also shown in the About box.
QPixmap setupIcon(int size);
// One 16 x 16 image of the path tree's image list (0 fixed, 1 removable, 2 CD-ROM, 3 network,
// 4 folder, 5 open folder).
QPixmap driveImage(int index);

} // namespace setup
