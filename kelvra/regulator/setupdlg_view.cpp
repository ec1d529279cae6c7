// SPDX-License-Identifier: MIT
#include "kelvra/regulator/setupdlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/pagedlg_view.h"
#include "kelvra/regulator/vantor.h"
#include "platform/qt/focus_line_edit_view.h"

#include <QComboBox>

namespace kelvra {

namespace {
// The dialog's size in dialog units, passed to setUp.
constexpr int kSetupWidth = 176; // dialog units
constexpr int kHeight = 108;
constexpr int kSetupComboHeight = 12; // the closed drop-down list
} // namespace

SetupDlg::SetupDlg(std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner)
    : RegulatorDlg(RegDlg::Setup, parameter, owner, std::move(runner)), m_timeBehaviour(nullptr),
      m_currentInfluence(nullptr), m_parallelProgram(nullptr) {
    setUp(kSetupWidth, kHeight);
    addFrame(QRect(3, 4, 140, 60));
    addFrame(QRect(3, 66, 140, 18));
    addFrame(QRect(3, 86, 140, 18));

    // Each combo is named with its variable id in decimal, filled from its text list and set to
    // the model's initial selection for that variable.
    auto addCombo = [this](std::uint32_t id, ComboList list, int y) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::number(id));
        combo->setGeometry(dluRect(72, y, 56, kSetupComboHeight));
        for (const char* text : comboTexts(list)) {
            combo->addItem(QString::fromUtf8(text));
        }
        combo->setCurrentIndex(model().initialSelection(id));
        return combo;
    };

    // Created in the order of the Tab key.
    addLabel(3001, QRect(7, 8, 61, 10));
    // Kept so that the setpoint field can receive the initial focus at the end of the constructor.
    FocusLineEdit* setpoint = addField(kVarRegSollwert, QRect(72, 7, 56, 12));
    addText(QStringLiteral("%"), QRect(131, 8, 10, 10));
    addLabel(3002, QRect(7, 22, 61, 10));
    addField(kVarRegRegelabw, QRect(72, 21, 56, 12));
    addText(QStringLiteral("%"), QRect(131, 22, 10, 10));
    addLabel(3004, QRect(7, 36, 61, 10));
    addField(kVarRegZeitfaktor, QRect(72, 35, 56, 12));
    addLabel(3003, QRect(7, 51, 60, 9));
    m_timeBehaviour = addCombo(kVarRegZeitverhalten, ComboList::TimeBehaviour, 49);
    addLabel(3005, QRect(7, 71, 60, 8));
    m_currentInfluence = addCombo(kVarRegStromPrg, ComboList::CurrentInfluence, 69);
    addButton(RegCtl::InfluencePagesButton, QRect(129, 70, 10, 10));
    addLabel(3006, QRect(7, 91, 58, 8));
    m_parallelProgram = addCombo(kVarRegParaPrg, ComboList::ParallelProgram, 89);
    addButton(RegCtl::ProgramPagesButton, QRect(129, 90, 10, 10));
    addStandardButtons(146, 5, 19, 92);
    setInitialFocus(setpoint);
}

QComboBox* SetupDlg::combo(std::uint32_t id) const {
    switch (id) {
    case kVarRegZeitverhalten:
        return m_timeBehaviour;
    case kVarRegStromPrg:
        return m_currentInfluence;
    case kVarRegParaPrg:
        return m_parallelProgram;
    default:
        return nullptr;
    }
}

// Reads the live selections. A real index replaces the stored value. Only an empty combo, whose
// currentIndex() is -1, keeps the stored value.
RegulatorChoices SetupDlg::choices() const {
    RegulatorChoices c;
    c.timeBehaviour = m_timeBehaviour->currentIndex();
    c.currentInfluence = m_currentInfluence->currentIndex();
    c.parallelProgram = m_parallelProgram->currentIndex();
    return c;
}

void SetupDlg::button(int id) {
    if (id == RegCtl::InfluencePagesButton) {
        // The page follows the combo's current selection even before OK stores it. A selection
        // with no parameters maps to 0, and then nothing opens.
        if (const int page = PageForInfluence(m_currentInfluence->currentIndex()); page != 0) {
            openPages(PageFamily::CurrentInfluence, page);
        }
    } else if (id == RegCtl::ProgramPagesButton) {
        if (const int page = PageForProgram(m_parallelProgram->currentIndex()); page != 0) {
            openPages(PageFamily::ParallelProgram, page);
        }
    } else {
        // Every other id goes to the base: 1 OK, 2 Cancel, 3 Help.
        RegulatorDlg::button(id);
    }
}

void SetupDlg::openPages(PageFamily family, int firstPage) {
    // Each page gets a fresh PageDlg for the same parameter and runner. If a page ends with a
    // sibling's id, for example 701 ending with 704, RunPageLoop opens 704 next. The loop's final
    // result is not used here.
    RunPageLoop(family, firstPage, [this](int page) {
        PageDlg dialog(page, model().parameter(), this, runner());
        if (!dialog.available()) {
            // Another dialog of this page's kind is open, so the page is not shown and the loop
            // ends.
            return kDialogRefused;
        }
        return RunRegulatorModal(dialog, runner());
    });
}

int OpenSetupDialog(std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner) {
    // Building the dialog takes the kind variable, so it must exist before available() is checked.
    // Its destructor runs on either return.
    SetupDlg dialog(parameter, owner, runner);
    if (!dialog.available()) {
        return kDialogRefused;
    }
    return RunRegulatorModal(dialog, runner);
}

} // namespace kelvra
