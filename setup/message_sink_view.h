// SPDX-License-Identifier: MIT
#pragma once

#include "platform/qt/message_sink_view.h"

#include <QMessageBox>
#include <QString>

namespace setup {

// The label of a standard button in the installer's language; empty where Qt's own label is
// the installer's.
QString messageButtonText(QMessageBox::StandardButton button, int language);

// The installer's message boxes (kelvra::QtMessageSink): buttons labelled in the language the
// installer speaks when the box appears, and centred on the window the user is working in.
kelvra::MessageBoxStyle messageBoxStyle();

} // namespace setup
