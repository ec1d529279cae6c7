/*
 * Builds the fixed-size About box: two sunken frames, the program icon, the name with the version
 * from kVersion, a centred description and one button. The button and Escape (through the header's
 * reject()) both end the dialog with result 2, so a caller cannot tell them apart.
 */
#include "kelvra/shell/aboutdlg.h"

#include "kelvra/params/version.h"

#include "kelvra/controls/bitbutton.h"
#include "kelvra/shell/dialogunits.h"
#include "platform/qt/resource_images.h"

#include <QLabel>

namespace kelvra {

AboutDlg::AboutDlg(QWidget* owner) : QDialog(owner) {
    setFont(DialogFont());
    setFixedSize(dluX(140), dluY(113));
    setWindowTitle(QStringLiteral("Info: "));
    // These are empty labels used only as sunken frames. They are created before the icon and the
    // texts, so as earlier siblings they lie beneath them.
    for (const QRect& r : {dluRect(4, 4, 132, 32), dluRect(4, 38, 132, 53)}) {
        auto* frame = new QLabel(this);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setGeometry(r);
    }
    auto* icon = new QLabel(this);
    icon->setPixmap(ImagePixmap(QStringLiteral("ico_aaa"), 32, 32, devicePixelRatioF()));
    // The position is in dialog units, but the size stays 32 × 32 pixels to match the pixmap
    // requested above.
    icon->setGeometry(dluX(14), dluY(10), 32, 32);
    auto* name = new QLabel(QStringLiteral("Kelvra® V") + QString::fromLatin1(kVersion), this);
    name->setGeometry(dluRect(40, 9, 90, 10));
    auto* about = new QLabel(
        QStringLiteral("Simulator of on-load tap-changer\nvoltage regulators of the Vantor type"
                       "\nfor training and demonstration."),
        this);
    about->setAlignment(Qt::AlignCenter);
    about->setGeometry(dluRect(6, 40, 128, 49));
    auto* ok = new BitButton(1, this);
    ok->setGeometry(dluRect(50, 95, 35, 11));
    // A click closes the dialog with 2, the same result reject() gives, even though the button's
    // id is 1.
    connect(ok, &BitButton::clicked, this, [this] { done(2); });
}

} // namespace kelvra
