/*
 * Builds a small modeless dialog with raise, lower and Auto buttons for one regulator unit, and
 * turns every way of closing it into the Auto command. The two BitButtons pass their own clicked
 * ids straight to the command signal. Auto, Escape through reject and the title-bar close all emit
 * kAuto instead. The dialog never closes itself, so whoever receives command must remove it. The
 * caption is built from the unit's name and a language string and is rebuilt on each paint.
 */
#include "kelvra/regulator/manualdlg.h"

#include "kelvra/controls/bitbutton.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/dialogunits.h"
#include "kelvra/shell/global_dialogs.h"

#include <QCloseEvent>
#include <QPushButton>

namespace kelvra {

ManualDlg::ManualDlg(int unit, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_unit(unit), m_raise(new BitButton(kRaise, this)), m_lower(new BitButton(kLower, this)),
      m_auto(new QPushButton(QStringLiteral("Auto"), this)) {
    setFont(DialogFont());
    setModal(false);
    setFixedSize(dluX(45), dluY(33));
    m_raise->setGeometry(dluRect(3, 3, 14, 11));
    m_lower->setGeometry(dluRect(3, 18, 14, 11));
    m_auto->setGeometry(dluRect(23, 18, 18, 11));
    m_auto->setDefault(true);
    // The clicked argument is forwarded unchanged, so each BitButton must carry its own command
    // code, kRaise or kLower.
    connect(m_raise, &BitButton::clicked, this, &ManualDlg::command);
    connect(m_lower, &BitButton::clicked, this, &ManualDlg::command);
    connect(m_auto, &QPushButton::clicked, this, [this] { emit command(kAuto); });
    setWindowTitle(captionText());
    if (owner != nullptr) {
        // The offset from the owner's top-left corner is converted from dialog units and then to
        // screen coordinates, because a dialog is a top-level window.
        move(owner->mapToGlobal(QPoint(dluX(43), dluY(59))));
    }
}

QString ManualDlg::captionText() const {
    // The unit is taken modulo 10 before indexing UnitNames, so unit 12 is named like unit 2.
    return QString::fromStdString(FormatText(
        "%s> %s", {UnitNames[static_cast<std::size_t>(m_unit % 10)], GetString(4010, 7)}));
}

void ManualDlg::paintEvent(QPaintEvent* event) {
    // The caption follows a change of language.
    const QString caption = captionText();
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
    QDialog::paintEvent(event);
}

void ManualDlg::closeEvent(QCloseEvent* event) {
    // Closing from the title bar returns the regulator to automatic mode; the regulator then
    // removes this dialog.
    event->ignore();
    emit command(kAuto);
}

// Escape goes through reject, which here only asks for automatic mode and leaves the dialog open,
// just as the title-bar close does.
void ManualDlg::reject() {
    emit command(kAuto);
}

} // namespace kelvra
