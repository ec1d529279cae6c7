// SPDX-License-Identifier: MIT
#include "kelvra/shell/nominalvoltagedlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/global_dialogs.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "platform/qt/message_sink_view.h"

#include <QComboBox>
#include <QLineEdit>

namespace kelvra {

namespace {
// A function-local static, so all instances share one DialogKind, created on first use.
DialogKind& nominalVoltageKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kNominalVoltageHelpTopic = 2001;
} // namespace

NominalVoltageDlg::NominalVoltageDlg(QWidget* owner)
    : GlobalDlg(nominalVoltageKind(), 0, kNominalVoltageHelpTopic, owner),
      m_combo(new QComboBox(this)) {
    setUp(129, 50, QString::fromUtf8(GetString(4006, 7)));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setGeometry(dluX(8), dluY(9), dluX(81), dluY(12));
    // Repainting is held off while the choices are added and switched back on afterwards.
    m_combo->setUpdatesEnabled(false);
    for (const NominalVoltageChoice& choice : nominalVoltageChoices()) {
        m_combo->addItem(QString::fromUtf8(choice.text));
    }
    m_combo->setUpdatesEnabled(true);
    const NominalVoltageStart start = NominalVoltageDialogStart(Globals().nominalVoltage());
    // A non-negative selection picks a list entry; otherwise no entry is selected, and the start
    // text is shown selected so that typing replaces it.
    if (start.selection >= 0) {
        m_combo->setCurrentIndex(start.selection);
    } else {
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(QString::fromStdString(start.editText));
        m_combo->lineEdit()->selectAll();
    }
    // One x for the button column, then the top edge of each of the three buttons.
    addStandardButtons(99, 5, 18, 35);
    RegisterMessageOwner(this, this);
}

NominalVoltageDlg::~NominalVoltageDlg() {
    UnregisterMessageOwner(this);
}

// Reports whether NominalVoltageDialogAccept takes the combo's current text, which holds typed
// text as well as a chosen entry.
bool NominalVoltageDlg::store() {
    return NominalVoltageDialogAccept(m_combo->currentText().toStdString(), this);
}

} // namespace kelvra
