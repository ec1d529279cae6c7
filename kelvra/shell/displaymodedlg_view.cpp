// SPDX-License-Identifier: MIT
#include "kelvra/shell/displaymodedlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/display.h"
#include "kelvra/params/dialog_kind.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/strings.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace kelvra {

namespace {
// This is a function-local static, so every dialog of this kind shares one DialogKind, created on
// first use.
DialogKind& displayModeKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kDisplayModeHelpTopic = 1009;
} // namespace

// The shared kind, the display's id and help topic 1009 are handed to GlobalDlg.
DisplayModeDlg::DisplayModeDlg(clDisplay& display, QWidget* owner)
    : GlobalDlg(displayModeKind(), static_cast<std::uint16_t>(display.displayId()),
                kDisplayModeHelpTopic, owner),
      m_display(display), m_group(new QButtonGroup(this)) {
    setUp(141, 54,
          QString::fromStdString(FormatText("%s> %s", {display.GetName(), GetString(4004, 7)})));
    const std::array<int, 3> rows{10, 22, 34};
    // Radio ids 21–23 stand for modes 0–2; store() undoes this by subtracting 21.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(
            QString::fromUtf8(GetString(static_cast<std::uint32_t>(3038 + i), 6)), this);
        radio->setGeometry(dluRect(17, rows[static_cast<std::size_t>(i)], 90, 10));
        m_group->addButton(radio, 21 + i);
    }
    const int mode = display.GetMode();
    // A mode other than 0 or 1 checks the third choice. Because one radio is always checked,
    // checkedButton() below never returns null.
    m_group->button(mode == 0 ? 21 : mode == 1 ? 22 : 23)->setChecked(true);
    addStandardButtons(112, 5, 18, 39);
    // The keys start at the current choice: the arrows pick another, Enter takes it.
    m_group->checkedButton()->setFocus(Qt::OtherFocusReason);
}

// Writes the checked choice back as mode 0–2. It returns true in every case.
bool DisplayModeDlg::store() {
    m_display.SetMode(m_group->checkedId() - 21);
    return true;
}

} // namespace kelvra
