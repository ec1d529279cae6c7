// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace kelvra {

// The labels of the ten units in captions and questions; there is no "H:".
extern const std::array<const char*, 10> UnitNames;

// The dialog parameter word: bit 6 selects all units, else the low 6 bits are the index.
inline constexpr std::uint16_t kAllUnits = 64;
inline constexpr std::uint16_t kNoDialog = 65535;
inline bool IsAllUnits(std::uint16_t parameter) {
    return (parameter & kAllUnits) != 0;
}
inline int UnitOf(std::uint16_t parameter) {
    return parameter & 0x3F;
}

// One dialog of a kind at a time: the parameter of the open one, kNoDialog when none is open.
// Opening while another is open fails and the new dialog closes at once with result 0.
class DialogKind {
public:
    bool tryOpen(std::uint16_t parameter);
    void close() { m_parameter = kNoDialog; }
    std::uint16_t parameter() const { return m_parameter; }

private:
    std::uint16_t m_parameter = kNoDialog;
};

} // namespace kelvra
