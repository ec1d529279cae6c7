// SPDX-License-Identifier: MIT
#include "kelvra/params/dialog_kind.h"

namespace kelvra {

const std::array<const char*, 10> UnitNames{
    "A:", "B:", "C:", "D:", "E:", "F:", "G:", "I:", "J:", "K:"};

bool DialogKind::tryOpen(std::uint16_t parameter) {
    // A second open while one is already open keeps the stored parameter unchanged and reports
    // failure to the caller.
    if (m_parameter != kNoDialog) {
        return false;
    }
    m_parameter = parameter;
    return true;
}

} // namespace kelvra
