// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kelvra {

// One count that moves with every change the plant's status (what observers watch) depends
// on: the model, the regulators' flags below, the network's inputs, the supervisor's verdict
// and the values of the load and line panels, applied or not. A watcher of the status compares
// this one number instead of reaching for each of them at every instant.
namespace detail {
inline std::uint64_t g_statusInputsGeneration = 1;
} // namespace detail

inline void StatusInputChanged() {
    ++detail::g_statusInputsGeneration;
}
inline std::uint64_t StatusInputsGeneration() {
    return detail::g_statusInputsGeneration;
}
// The supervisor's verdict or a panel's value changed: nothing else derives from them.
inline void VerdictOrPanelsChanged() {
    StatusInputChanged();
}

// A count of changes to what the supervisor's checks read: the parameter sets of the globals,
// the transformers and the regulators, the regulators' display states and parallel programs,
// and the units that exist. Whoever changes one of them calls ModelChanged(); whoever derives
// something from them may keep the generation it derived it at and skip the work while the
// generation is the same. It only ever grows, so equal means nothing changed in between.
namespace detail {
inline std::uint64_t g_modelGeneration = 1;
} // namespace detail

inline void ModelChanged() {
    ++detail::g_modelGeneration;
    StatusInputChanged();
}
inline std::uint64_t ModelGeneration() {
    return detail::g_modelGeneration;
}

// A count of changes to what observers read of the regulators beyond the model: the mode
// (automatic or manual) and whether the last step found the voltage outside the band. It is
// kept apart from the model generation because the supervisor reads neither: the band flag
// changes often, and each change would cost it a round of checks that cannot differ.
namespace detail {
inline std::uint64_t g_regulatorFlagsGeneration = 1;
} // namespace detail

inline void RegulatorFlagsChanged() {
    ++detail::g_regulatorFlagsGeneration;
    StatusInputChanged();
}
inline std::uint64_t RegulatorFlagsGeneration() {
    return detail::g_regulatorFlagsGeneration;
}

} // namespace kelvra
