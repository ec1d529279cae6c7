// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvra {

// Caption of every user-facing message box and title of the main window.
extern std::string WindowTitle;

void ShowStop(MessageOwner owner, const std::string& text);
void ShowWarning(MessageOwner owner, const std::string& text);
void ShowInfo(MessageOwner owner, const std::string& text);

// Dialog units to pixels, given the dialog base units (horizontal, vertical) in pixels.
std::int32_t DluToPixelX(std::uint32_t n, std::uint32_t baseUnitX);
std::int32_t DluToPixelY(std::uint32_t n, std::uint32_t baseUnitY);

// The angle rule of the phasors, under the name the displays use.
double PhaseAngle(double x, double y);

// Blocks for ms milliseconds of the monotonic clock.
void BusyWait(std::uint32_t ms);

// The text rules of numeric edit fields. Reading takes at most 19 characters and shows
// text 1010 (owned by the dialog) when they are not a number; the value is then 0.
int ReadNumberField(MessageOwner dialog, std::string_view fieldText, double& value);
// Writing gives "%.*lf" with the decimals, or "-----" above 1000000 (or whenever the text
// would exceed the field's 19 characters).
std::string WriteNumberField(double value, std::uint32_t decimals);

// Fills the %s and %c placeholders of a table text, in order, with the given texts; "%%"
// gives "%", anything else after '%' is kept literally. Table texts are never handed to
// printf, so a key or value read from a file cannot act as a format.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

} // namespace kelvra
