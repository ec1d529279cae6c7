// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace setup {

// Product numbers as the INI file's ProgName selects them; 0 when it names none.
enum Product : int { NoProduct = 0, Ardmo = 1, Belcor = 2, Kelvra = 3, Cydra = 4, Dolvin = 5 };

// Line n of the built-in install script of product: the German table for language 0, the English
// one for languages 1 and 2. Null past the last line and for any other product or language.
const char* GetScriptLine(int product, int language, std::size_t n);

} // namespace setup
