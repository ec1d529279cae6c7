// SPDX-License-Identifier: MIT
#include "kelvra/params/message_boxes.h"

#include "kelvra/params/version.h"

namespace kelvra {

// showBox reads this at each call, so any later assignment changes the caption of every box shown
// afterwards.
std::string WindowTitle = std::string("Kelvra® ") + kVersion;

namespace {

// Every box shown through here has only an OK button; ShowStop and ShowWarning differ only in the
// icon.
void showBox(MessageOwner owner, const std::string& text, MessageIcon icon) {
    showMessage({WindowTitle, text, icon, MessageButtons::Ok, owner});
}

} // namespace

void ShowStop(MessageOwner owner, const std::string& text) {
    showBox(owner, text, MessageIcon::Stop);
}

void ShowWarning(MessageOwner owner, const std::string& text) {
    showBox(owner, text, MessageIcon::Exclamation);
}

} // namespace kelvra
