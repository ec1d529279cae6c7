// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/globaldlg_view.h"

class QButtonGroup;

namespace kelvra {

// The language of the texts: German, English or Spanish.
class LanguageDlg : public GlobalDlg {
    Q_OBJECT
public:
    explicit LanguageDlg(QWidget* owner);

    QButtonGroup* choices() { return m_group; }

protected:
    bool store() override;

private:
    QButtonGroup* m_group;
};

} // namespace kelvra
