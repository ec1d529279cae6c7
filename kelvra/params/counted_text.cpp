// SPDX-License-Identifier: MIT
#include "kelvra/params/counted_text.h"

#include "kelvra/params/strings.h"

#include <cstdio>

namespace kelvra {

namespace {
// Group 22 holds each noun as a pair of formats, singular first.
constexpr std::uint32_t kGroup = 22;
constexpr std::uint32_t kFirstNoun = 8000;
} // namespace

std::string CountedText(long count, CountedNoun noun) {
    const bool one = count == 1 || count == -1;
    const auto id = kFirstNoun + 2 * static_cast<std::uint32_t>(noun) + (one ? 0U : 1U);
    char out[64];
    std::snprintf(out, sizeof out, GetString(id, kGroup), static_cast<int>(count));
    return out;
}

} // namespace kelvra
