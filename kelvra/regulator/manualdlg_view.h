// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/window_model.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelvra {

class BitButton;

// The modeless manual-operation dialog of one regulator: "H" raises, "T" lowers, "Auto"
// returns to automatic mode. Its buttons' ids are posted to the regulator unchanged. The
// dialog is too narrow for its caption to show, so it names its unit inside in large type.
class ManualDlg : public QDialog {
    Q_OBJECT
public:
    // The buttons' ids are the regulator's own command codes.
    static constexpr int kRaise = Cmd::Raise;
    static constexpr int kLower = Cmd::Lower;
    static constexpr int kAuto = Cmd::Auto;

    ManualDlg(int unit, QWidget* owner);

    int unit() const { return m_unit; }
    BitButton* raiseButton() { return m_raise; }
    BitButton* lowerButton() { return m_lower; }
    QPushButton* autoButton() { return m_auto; }
    // The unit's label ("A:") shown inside the dialog: the caption has no room for it.
    QLabel* unitLabel() { return m_unitLabel; }
    QString captionText() const;
    // Sizes the dialog and places its buttons and label from their dialog units at the
    // present zoom.
    void layOut();

signals:
    void command(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int m_unit;
    BitButton* m_raise;
    BitButton* m_lower;
    QPushButton* m_auto;
    QLabel* m_unitLabel;
};

} // namespace kelvra
