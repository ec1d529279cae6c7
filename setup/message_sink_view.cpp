// SPDX-License-Identifier: MIT
#include "setup/message_sink_view.h"

#include "setup/setup_texts.h"

namespace setup {

QString messageButtonText(QMessageBox::StandardButton button, int language) {
    // Windows labels a box's buttons in the system's language; here the installer's language
    // stands in, so that a German installation does not ask "Yes" or "No".
    if (language != 0) {
        return {};
    }
    switch (button) {
    case QMessageBox::Yes:
        return QStringLiteral("&Ja");
    case QMessageBox::No:
        return QStringLiteral("&Nein");
    default:
        return {};
    }
}

kelvra::MessageBoxStyle messageBoxStyle() {
    kelvra::MessageBoxStyle style;
    style.buttonText = [](QMessageBox::StandardButton button) {
        return messageButtonText(button, textLanguage());
    };
    // No window of the installer registers as a box's owner; right after another box has
    // closed, no window is active and the main window takes the box.
    style.activeWindowFirst = true;
    return style;
}

} // namespace setup
