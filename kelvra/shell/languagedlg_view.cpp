// SPDX-License-Identifier: MIT
#include "kelvra/shell/languagedlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/global_dialogs.h"
#include "kelvra/params/strings.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace kelvra {

namespace {
DialogKind& languageKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kLanguageHelpTopic = 3001;
} // namespace

LanguageDlg::LanguageDlg(QWidget* owner)
    : GlobalDlg(languageKind(), 0, kLanguageHelpTopic, owner), m_group(new QButtonGroup(this)) {
    setUp(141, 56, QString::fromUtf8(GetString(4005, 7)));
    const std::array<int, 3> rows{11, 23, 35};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(
            QString::fromUtf8(GetString(static_cast<std::uint32_t>(3041 + i), 6)), this);
        radio->setGeometry(dluRect(17, rows[static_cast<std::size_t>(i)], 80, 10));
        // Ids 31 to 33 follow string ids 3041 to 3043, the mapping LanguageButton and
        // LanguageOfButton use.
        m_group->addButton(radio, 31 + i);
    }
    m_group->button(LanguageButton(LanguageIndex))->setChecked(true);
    // The standard buttons stand at x 112 with tops at 5, 18 and 41 dialog units.
    addStandardButtons(112, 5, 18, 41);
    // The keys start at the current choice: the arrows pick another, Enter takes it.
    m_group->checkedButton()->setFocus(Qt::OtherFocusReason);
}

bool LanguageDlg::store() {
    // Always returns true: the checked button's id is turned back into a language index.
    LanguageIndex = LanguageOfButton(m_group->checkedId());
    return true;
}

} // namespace kelvra
