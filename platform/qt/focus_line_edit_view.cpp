// SPDX-License-Identifier: MIT
#include "platform/qt/focus_line_edit_view.h"

#include <QKeyEvent>

namespace kelvra {

FocusLineEdit::FocusLineEdit(QWidget* parent) : QLineEdit(parent) {}

void FocusLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit left();
}

void FocusLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit left();
        event->ignore(); // a dialog's default button still sees it
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kelvra
