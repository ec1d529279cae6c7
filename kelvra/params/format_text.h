// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvra {

// Fills the %s and %c placeholders of a table text, in order, with the given texts; "%%"
// gives "%", anything else after '%' is kept literally. Table texts are never handed to
// printf, so a key or value read from a file cannot act as a format.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

// Whether two texts are the same but for the case of their ASCII letters, as keys, options and
// words of the files are compared.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace kelvra
