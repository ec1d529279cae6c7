// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/globaldlg_view.h"

class QComboBox;

namespace kelvra {

// The nominal voltage: one of nine voltages from the list, or typed ("15 kV", "15000").
class NominalVoltageDlg : public GlobalDlg {
    Q_OBJECT
public:
    explicit NominalVoltageDlg(QWidget* owner);
    ~NominalVoltageDlg() override;

    QComboBox* combo() { return m_combo; }

protected:
    bool store() override;

private:
    QComboBox* m_combo;
};

} // namespace kelvra
