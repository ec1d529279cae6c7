// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/regulator/regulatordlg_view.h"

class QComboBox;

namespace kelvra {

// "Grundkonfiguration": setpoint, permissible deviation, time factor, time behaviour, current
// influence and parallel program of one regulator or of all, with the two "P" buttons that
// open the parameter pages of the selected influence and program.
class SetupDlg : public RegulatorDlg {
    Q_OBJECT
public:
    SetupDlg(std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner = {});

    // Combo boxes 303, 305 and 306.
    QComboBox* combo(std::uint32_t id) const;
    void button(int id) override;

protected:
    RegulatorChoices choices() const override;

private:
    // Runs the pages of a family, switching between siblings, until OK or Cancel.
    void openPages(PageFamily family, int firstPage);

    QComboBox* m_timeBehaviour;
    QComboBox* m_currentInfluence;
    QComboBox* m_parallelProgram;
};

// Opens "Grundkonfiguration" modally for a dialog parameter word; 0 when one is open already.
int OpenSetupDialog(std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner = {});

} // namespace kelvra
