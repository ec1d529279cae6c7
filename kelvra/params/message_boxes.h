// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <string>

namespace kelvra {

// Caption of every user-facing message box and title of the main window.
extern std::string WindowTitle;

// A box with the window title as its caption and an OK button, through the message sink.
void ShowStop(MessageOwner owner, const std::string& text);
void ShowWarning(MessageOwner owner, const std::string& text);

} // namespace kelvra
