// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace setup {

// The About box (dialog 9000): caption "Info: ", two icons, the version text and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace setup
