// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/globaldlg_view.h"

class QButtonGroup;

namespace kelvra {

class clDisplay;

// How a value display writes its value: regular form, polar form or magnitude.
class DisplayModeDlg : public GlobalDlg {
    Q_OBJECT
public:
    DisplayModeDlg(clDisplay& display, QWidget* owner);

    QButtonGroup* choices() { return m_group; }

protected:
    bool store() override;

private:
    clDisplay& m_display;
    QButtonGroup* m_group;
};

} // namespace kelvra
