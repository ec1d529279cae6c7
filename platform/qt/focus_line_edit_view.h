// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

namespace kelvra {

// An edit field that reports every loss of focus, changed or not, the way the dialogs expect
// their "focus lost" notification; Return counts as leaving the field.
class FocusLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FocusLineEdit(QWidget* parent);

signals:
    void left();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kelvra
