// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ostream>

namespace kelvra {

// Current language: 0 German, 1 English, 2 Spanish. Starts at 0 (German) so that the settings
// messages at start-up are German; start-up then sets it from clInits.
extern std::int32_t LanguageIndex;

// The simulator's texts, UTF-8. Returns "** Error **" for an id outside its group or a group
// that holds no texts; a language index outside 0..2 shows the box "strID not defined" first.
const char* GetString(std::uint32_t id, std::uint32_t group);

} // namespace kelvra
