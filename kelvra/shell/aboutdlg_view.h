// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/controls/bitbuttondlg_view.h"

namespace kelvra {

// The About box: program icon, name and version. OK, Enter, Escape and the title bar's close
// all close it with 2.
class AboutDlg : public BitButtonDlg {
    Q_OBJECT
public:
    explicit AboutDlg(QWidget* owner);

    void button(int id) override;

protected:
    void reject() override { done(2); }
};

} // namespace kelvra
