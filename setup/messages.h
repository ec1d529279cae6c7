// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <string>

namespace setup {

// The installer's boxes carry the application title as caption.
inline constexpr const char* kApplicationTitle = "Setup";

// Puts argument in place of the first "%s" of format. The argument is inserted literally, so a
// path or a script text containing '%' can never act as a format directive.
std::string formatText(const std::string& format, const std::string& argument);

void showInfo(const std::string& text);
void showWarning(const std::string& text);
void showError(const std::string& text);
// A question box with Yes and No; true for Yes.
bool askYesNo(const std::string& text);

// The system's reason for a failed file operation (an errno value): the installer's own text in
// its language for the failures an installation meets, the C library's text for the rest.
std::string reasonText(int error);

} // namespace setup
