// SPDX-License-Identifier: MIT
#include "kelvra/regulator/manualdlg_view.h"

#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/dialog_kind.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/strings.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace kelvra {

ManualDlg::ManualDlg(int unit, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_unit(unit), m_raise(new BitButton(kRaise, this)), m_lower(new BitButton(kLower, this)),
      m_auto(new QPushButton(QStringLiteral("Auto"), this)), m_unitLabel(new QLabel(this)) {
    setFont(LayoutFont());
    setModal(false);
    m_auto->setDefault(true);
    m_unitLabel->setAlignment(Qt::AlignCenter);
    layOut();
    m_unitLabel->setText(QString::fromUtf8(UnitNames[static_cast<std::size_t>(m_unit % 10)]));
    connect(m_raise, &BitButton::clicked, this, &ManualDlg::command);
    connect(m_lower, &BitButton::clicked, this, &ManualDlg::command);
    connect(m_auto, &QPushButton::clicked, this, [this] { emit command(kAuto); });
    setWindowTitle(captionText());
    setAccessibleName(windowTitle());
    m_unitLabel->setAccessibleName(windowTitle());
    // Beside the regulator; the main window moves it where it covers no unit's figures
    // before showing it.
    if (owner != nullptr) {
        move(owner->mapToGlobal(QPoint(dluX(43), dluY(59))));
    }
}

void ManualDlg::layOut() {
    setFixedSize(dluX(45), dluY(33));
    m_raise->setGeometry(dluRect(3, 3, 14, 11));
    m_lower->setGeometry(dluRect(3, 18, 14, 11));
    m_auto->setGeometry(dluRect(23, 18, 18, 11));
    // The free corner above "Auto" holds the unit's label.
    m_unitLabel->setGeometry(dluRect(20, 2, 24, 14));
    QFont large = font();
    large.setBold(true);
    large.setPixelSize(dluY(11));
    m_unitLabel->setFont(large);
}

QString ManualDlg::captionText() const {
    return QString::fromStdString(FormatText(
        "%s> %s", {UnitNames[static_cast<std::size_t>(m_unit % 10)], GetString(4010, 7)}));
}

void ManualDlg::paintEvent(QPaintEvent* event) {
    // The caption follows a change of language.
    const QString caption = captionText();
    if (windowTitle() != caption) {
        setWindowTitle(caption);
        setAccessibleName(caption);
        m_unitLabel->setAccessibleName(caption);
        m_raise->relabel();
        m_lower->relabel();
    }
    QDialog::paintEvent(event);
}

void ManualDlg::closeEvent(QCloseEvent* event) {
    // Closing from the title bar returns the regulator to automatic mode; the regulator then
    // removes this dialog.
    event->ignore();
    emit command(kAuto);
}

void ManualDlg::reject() {
    emit command(kAuto);
}

} // namespace kelvra
