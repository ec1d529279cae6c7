// SPDX-License-Identifier: MIT
#include "kelvra/regulator/ctdlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/vantor.h"
#include "platform/qt/focus_line_edit_view.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <array>

namespace kelvra {

// Lays out, in dialog units, the ratio field knI, the label of the rated secondary current and its
// two radio buttons, then checks whichever button matches the unit's stored range.
CtDlg::CtDlg(std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner)
    : RegulatorDlg(RegDlg::CurrentTransformer, parameter, owner, std::move(runner)),
      m_range(new QButtonGroup(this)) {
    setUp(150, 50);
    addFrame(QRect(3, 4, 114, 42));
    addLabel(3008, QRect(7, 11, 67, 10));
    FocusLineEdit* ratio = addField(kVarRegknI, QRect(76, 10, 33, 11));
    addLabel(3009, QRect(7, 28, 83, 10));
    const std::array<std::pair<int, int>, 2> radios{
        {{RegCtl::OneAmpere, 23}, {RegCtl::FiveAmperes, 33}}};
    for (const auto& [id, y] : radios) {
        auto* radio = new QRadioButton(
            QString::fromUtf8(GetString(static_cast<std::uint32_t>(3010 + id - 402), 6)), this);
        radio->setGeometry(dluRect(92, y, 19, 12));
        m_range->addButton(radio, id);
    }
    // initialFiveAmperes reads the stored range selector, so reopening the dialog shows the last
    // accepted choice.
    m_range->button(model().initialFiveAmperes() ? RegCtl::FiveAmperes : RegCtl::OneAmpere)
        ->setChecked(true);
    addStandardButtons(120, 5, 19, 35);
    setInitialFocus(ratio);
}

RegulatorChoices CtDlg::choices() const {
    RegulatorChoices c;
    // Any checked id other than OneAmpere counts as 5 A, including -1, which QButtonGroup returns
    // when no button is checked.
    c.fiveAmperes = m_range->checkedId() != RegCtl::OneAmpere;
    return c;
}

int OpenCurrentTransformerDialog(std::uint16_t parameter, QWidget* owner,
                                 RegulatorModalRunner runner) {
    // The dialog is built even when it will be refused, because building its model is what claims
    // the dialog kind for this parameter word.
    CtDlg dialog(parameter, owner, runner);
    if (!dialog.available()) {
        return kDialogRefused;
    }
    return RunRegulatorModal(dialog, runner);
}

} // namespace kelvra
