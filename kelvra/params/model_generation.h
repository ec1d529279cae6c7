// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kelvra {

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
}
inline std::uint64_t ModelGeneration() {
    return detail::g_modelGeneration;
}

} // namespace kelvra
