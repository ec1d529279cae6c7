// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/regulator/regulatordlg_view.h"

class QButtonGroup;

namespace kelvra {

// "Stromwandler": the ratio knI of the regulator's current transformer and its rated
// secondary current, 1 A or 5 A.
class CtDlg : public RegulatorDlg {
    Q_OBJECT
public:
    CtDlg(std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner = {});

    // The radio buttons 402 ("1A") and 403 ("5A").
    QButtonGroup* range() const { return m_range; }

protected:
    RegulatorChoices choices() const override;

private:
    QButtonGroup* m_range;
};

// Opens "Stromwandler" modally for a dialog parameter word; 0 when one is open already.
int OpenCurrentTransformerDialog(std::uint16_t parameter, QWidget* owner,
                                 RegulatorModalRunner runner = {});

} // namespace kelvra
