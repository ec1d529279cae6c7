// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// The text rules of numeric edit fields. Reading takes at most 19 characters and shows
// text 1010 (owned by the dialog) when they are not a number; the value is then 0.
int ReadNumberField(MessageOwner dialog, std::string_view fieldText, double& value);
// Writing gives "%.*lf" with the decimals, or "-----" above 1000000 (or whenever the text
// would exceed the field's 19 characters).
std::string WriteNumberField(double value, std::uint32_t decimals);

} // namespace kelvra
