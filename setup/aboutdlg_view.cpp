// SPDX-License-Identifier: MIT
#include "setup/aboutdlg_view.h"

#include "setup/dialog_units_view.h"
#include "setup/images_view.h"

#include <QLabel>
#include <QPushButton>

namespace setup {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Info: "));
    setFont(kelvra::DialogFont());
    // The fixed size and every geometry below are given in dialog units and converted to pixels.
    setFixedSize(dluToPixelX(160), dluToPixelY(56));

    // The two icons sit 10 units in from each side, and the version label between them spans
    // 34..126.
    for (int x : {10, 130}) {
        auto* icon = new QLabel(this);
        icon->setPixmap(setupIcon(32));
        icon->setGeometry(dluRect(x, 10, 20, 20));
    }
    auto* version = new QLabel(QStringLiteral("Setup Ver 1.0"), this);
    version->setAlignment(Qt::AlignCenter);
    version->setGeometry(dluRect(34, 14, 92, 10));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK also takes Enter, and accept() closes the dialog.
    ok->setDefault(true);
    ok->setGeometry(dluRect(55, 36, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace setup
