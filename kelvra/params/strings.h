// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ostream>

namespace kelvra {

// The languages of every text: German, English, Spanish.
inline constexpr std::int32_t kLanguageCount = 3;

// The texts of the taps' end positions, which the units, their dialogs and the recorder show:
// the group, and the warning that a lowest tap was typed above the highest.
inline constexpr std::uint32_t kEndPositionGroup = 28;
inline constexpr std::uint32_t kReversedTapLimitsText = 8004;

// Current language: 0 German, 1 English, 2 Spanish. Starts at 0 (German) so that the settings
// messages at start-up are German; start-up then sets it from clInits.
extern std::int32_t LanguageIndex;

// The simulator's texts, UTF-8. Returns "** Error **" for an id outside its group or a group
// that holds no texts; a language index outside 0..2 shows the box "strID not defined" first.
const char* GetString(std::uint32_t id, std::uint32_t group);

} // namespace kelvra
