/*
 * Asks for the nominal voltage in a fixed-size dialog with an editable combo box of the listed
 * choices, preset from the global nominal voltage either as a selected entry or as typed text. The
 * three bit buttons, ids 1 to 3, and the Return or Enter, Escape and F1 keys all go through
 * button(). Button 1 closes the dialog only when NominalVoltageDialogAccept takes the combo's
 * text, 2 cancels and 3 opens help topic 2001. The dialog kind's slot is claimed in the
 * constructor, and whichever of done() and the destructor runs first releases it, once.
 */
#include "kelvra/shell/nominalvoltagedlg.h"

#include "kelvra/controls/bitbutton.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/shell/dialogunits.h"
#include "kelvra/shell/global_dialogs.h"
#include "kelvra/shell/helpwnd.h"
#include "platform/qt/qt_message_sink.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace kelvra {

namespace {
// A function-local static, so every instance shares one DialogKind, created on first use.
DialogKind& nominalVoltageKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kHelpTopic = 2001;
} // namespace

NominalVoltageDlg::NominalVoltageDlg(QWidget* owner)
    : QDialog(owner), m_combo(new QComboBox(this)), m_available(nominalVoltageKind().tryOpen(0)) {
    setFont(DialogFont());
    setFixedSize(dluX(129), dluY(50));
    setWindowTitle(QString::fromUtf8(GetString(4006, 7)));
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
    if (start.selection >= 0) {
        m_combo->setCurrentIndex(start.selection);
    } else {
        // No list entry matches, so no entry is selected, the start text is shown and selected,
        // and typing replaces it.
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(QString::fromStdString(start.editText));
        m_combo->lineEdit()->selectAll();
    }
    // Button id with its top edge in dialog units; all three share x 99 and a 26 by 11 size.
    const std::array<std::pair<int, int>, 3> buttons{{{1, 5}, {2, 18}, {3, 35}}};
    for (const auto& [id, y] : buttons) {
        auto* b = new BitButton(id, this);
        b->setGeometry(dluRect(99, y, 26, 11));
        connect(b, &BitButton::clicked, this, &NominalVoltageDlg::button);
    }
    RegisterMessageOwner(this, this);
}

NominalVoltageDlg::~NominalVoltageDlg() {
    UnregisterMessageOwner(this);
    // Releases the slot only if done() has not already done so.
    if (m_available) {
        nominalVoltageKind().close();
    }
}

void NominalVoltageDlg::button(int id) {
    if (id == 1) {
        // The combo's current text covers both a chosen entry and typed text; if it is rejected,
        // the dialog stays open.
        if (NominalVoltageDialogAccept(m_combo->currentText().toStdString(), this)) {
            done(1);
        }
    } else if (id == 2) {
        done(2);
    } else if (id == 3) {
        ShowHelp(this, kHelpTopic);
    }
}

void NominalVoltageDlg::done(int result) {
    if (m_available) {
        nominalVoltageKind().close();
        // Clearing the flag keeps the destructor from closing the kind a second time.
        m_available = false;
    }
    QDialog::done(result);
}

void NominalVoltageDlg::keyPressEvent(QKeyEvent* event) {
    // The keys reach the same paths as the buttons: Enter accepts, Escape cancels and F1 opens
    // help; every other key keeps the dialog's default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        button(1);
    } else if (event->key() == Qt::Key_Escape) {
        button(2);
    } else if (event->key() == Qt::Key_F1) {
        button(3);
    } else {
        QDialog::keyPressEvent(event);
    }
}

} // namespace kelvra
