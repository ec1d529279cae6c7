// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

namespace kelvra {

// Writes every text that GetString knows, one line per group, id and language:
// "group<TAB>id<TAB>language<TAB>text", with a line break inside a text written as the two
// characters \n. Groups 0..11 in order, ids ascending, languages 0..2 for each id; group 1
// is listed under id 0 only. LanguageIndex is the same afterwards.
void writeStringCatalogue(std::ostream& out);

} // namespace kelvra
