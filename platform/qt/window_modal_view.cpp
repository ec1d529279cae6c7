// SPDX-License-Identifier: MIT
#include "platform/qt/window_modal_view.h"

#include <QDialog>

namespace kelvra {

void MakeWindowModal(QWidget& dialog) {
    // exec() keeps a modality set beforehand; only an unset one becomes application-modal.
    dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal
                                                              : Qt::ApplicationModal);
}

int ExecWindowModal(QDialog& dialog) {
    MakeWindowModal(dialog);
    return dialog.exec();
}

} // namespace kelvra
