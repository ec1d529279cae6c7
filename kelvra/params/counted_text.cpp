// SPDX-License-Identifier: MIT
#include "kelvra/params/counted_text.h"

#include "kelvra/params/strings.h"

#include <cstdint>
#include <cstdio>

namespace kelvra {

namespace {
// Each noun is a pair of formats, singular first, in the group that brought it.
struct NounTexts {
    std::uint32_t group;
    std::uint32_t singular;
};
constexpr NounTexts kNouns[] = {
    {22, 8000}, // Step
    {22, 8002}, // Unit
    {25, 8000}, // Action
    {25, 8002}, // Entry
};
} // namespace

std::string CountedText(long count, CountedNoun noun) {
    const bool one = count == 1 || count == -1;
    const NounTexts& texts = kNouns[static_cast<std::size_t>(noun)];
    char out[64];
    std::snprintf(out, sizeof out, GetString(texts.singular + (one ? 0U : 1U), texts.group),
                  static_cast<int>(count));
    return out;
}

} // namespace kelvra
