// SPDX-License-Identifier: MIT
#include "kelvra/shell/aboutdlg_view.h"

#include "kelvra/params/version.h"

#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "platform/qt/resource_images_view.h"

#include <QLabel>

namespace kelvra {

// The layout is built from the same widgets and positions as the frames, icon and texts below. The
// single button is added through addButton, and its ids are handled in button().
AboutDlg::AboutDlg(QWidget* owner) : BitButtonDlg(owner, Qt::StrongFocus) {
    setFixedSize(dluX(140), dluY(113));
    setWindowTitle(QStringLiteral("Info: "));
    for (const QRect& r : {dluRect(4, 4, 132, 32), dluRect(4, 38, 132, 53)}) {
        auto* frame = new QLabel(this);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setGeometry(r);
    }
    auto* icon = new QLabel(this);
    icon->setPixmap(ImagePixmap(QStringLiteral("ico_aaa"), 32, 32, devicePixelRatioF()));
    // Only the position is in dialog units; the 32-pixel size matches the pixmap requested above.
    icon->setGeometry(dluX(14), dluY(10), 32, 32);
    auto* name = new QLabel(QStringLiteral("Kelvra® V") + QString::fromLatin1(kVersion), this);
    name->setGeometry(dluRect(40, 9, 90, 10));
    auto* about = new QLabel(
        QStringLiteral("Simulator of on-load tap-changer\nvoltage regulators of the Vantor type"
                       "\nfor training and demonstration."),
        this);
    about->setAlignment(Qt::AlignCenter);
    about->setGeometry(dluRect(6, 40, 128, 49));
    // The only button gets focus straight away, so keyboard input reaches it before anything else.
    addButton(1, QRect(50, 95, 35, 11))->setFocus(Qt::OtherFocusReason);
}

void AboutDlg::button(int id) {
    // Ids 1 and 2 both close with 2, matching reject(), so every way out gives the caller the same
    // result. Any other id is ignored and the dialog stays open.
    if (id == 1 || id == 2) {
        done(2);
    }
}

} // namespace kelvra
