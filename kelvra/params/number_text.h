// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// Converts a number text as typed or stored: the first space-delimited token must be a
// whole decimal number ([+-]?(digits[.digits]|.digits)([eE][+-]?digits)?), '.' as the
// decimal point whatever the locale; the rest of the text is ignored. Returns 0 on success,
// 1 on failure (value 0.0): empty text, 30 characters or more, no token, not a number.
// A number whose magnitude is beyond the range of a double gives that sign's infinity (so a
// range check clamps it), one too small for a double gives zero.
int ParseNumber(std::string_view text, double& value);

// The "%.*lf" rule of the files and edit fields: fixed notation, '.' as the decimal point,
// no grouping, correctly rounded; a negative number of decimals means six.
std::string FormatFixed(double value, int decimals);

// Appends the same text to out without allocating when out has room.
void AppendFixed(std::string& out, double value, int decimals);
// Appends a whole number in decimal, as the CSV files write counts and times.
void AppendInteger(std::string& out, long long value);

// The longest text WriteFixed can produce (a double near 1e308 with up to 17 decimals).
inline constexpr std::size_t kFixedTextMax = 400;
// Writes the same text at out, which must have room for kFixedTextMax characters, and
// returns the end of what was written (for the CSV writer, which builds rows in place).
char* WriteFixed(char* out, double value, int decimals);

// Truncation toward zero that stays defined for any double (NaN gives 0, values beyond the
// range of int32 give its ends).
std::int32_t TruncateToInt32(double value);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);

// The first maxChars characters of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, std::size_t maxChars);

// A UTF-8 text without its control characters (C0 with NUL, CR and LF, DEL and C1): a name that
// must go into one line of a file, and come back from it unchanged, can hold none of them.
std::string WithoutControlCharacters(std::string_view text);

} // namespace kelvra
