// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace setup {

// The installer's own text table. Language 0 German, 1 English, 2 Spanish; the product number
// (1 Ardmo ... 5 Dolvin, 0 none) chooses which product the installation texts 6000 to 6010 name.
// Start-up sets both once.
void setTextLanguage(int language);
void setTextProduct(int product);
int textLanguage();
int textProduct();

// UTF-8 text of id in group, "** Error **" for an id or group the installer does not hold.
const char* GetString(std::uint32_t id, std::uint32_t group);

} // namespace setup
