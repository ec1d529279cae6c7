/*
 * Builds the dialog that sets how a clDisplay writes its value: three radio buttons with group ids
 * 21–23 stand for modes 0–2, next to buttons 1, 2 and 3. The constructor tries the shared
 * DialogKind for the display's id and keeps the result in m_available. The kind is closed only
 * when that attempt succeeded, and only once: by done(), or otherwise by the destructor. Enter,
 * Escape and F1 go through the same button() as the clicks: 1 stores the mode and closes with 1, 2
 * closes with 2, and 3 opens help topic 1009.
 */
#include "kelvra/shell/displaymodedlg.h"

#include "kelvra/controls/bitbutton.h"
#include "kelvra/controls/display.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/dialogunits.h"
#include "kelvra/shell/global_dialogs.h"
#include "kelvra/shell/helpwnd.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>

namespace kelvra {

namespace {
// This is a function-local static, so every dialog of this kind shares one DialogKind, created on
// first use.
DialogKind& displayModeKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kHelpTopic = 1009;
} // namespace

DisplayModeDlg::DisplayModeDlg(clDisplay& display, QWidget* owner)
    : QDialog(owner), m_display(display), m_group(new QButtonGroup(this)),
      m_available(displayModeKind().tryOpen(static_cast<std::uint16_t>(display.displayId()))) {
    setFont(DialogFont());
    setFixedSize(dluX(141), dluY(54));
    setWindowTitle(
        QString::fromStdString(FormatText("%s> %s", {display.GetName(), GetString(4004, 7)})));
    const std::array<int, 3> rows{10, 22, 34};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(
            QString::fromUtf8(GetString(static_cast<std::uint32_t>(3038 + i), 6)), this);
        radio->setGeometry(dluRect(17, rows[static_cast<std::size_t>(i)], 90, 10));
        m_group->addButton(radio, 21 + i);
    }
    const int mode = display.GetMode();
    // Any mode other than 0 or 1 checks the third choice. For example, mode 5 checks id 23, which
    // OK would then store as mode 2.
    m_group->button(mode == 0 ? 21 : mode == 1 ? 22 : 23)->setChecked(true);
    const std::array<std::pair<int, int>, 3> buttons{{{1, 5}, {2, 18}, {3, 39}}};
    for (const auto& [id, y] : buttons) {
        auto* b = new BitButton(id, this);
        b->setGeometry(dluRect(112, y, 26, 11));
        connect(b, &BitButton::clicked, this, &DisplayModeDlg::button);
    }
}

DisplayModeDlg::~DisplayModeDlg() {
    if (m_available) {
        displayModeKind().close();
    }
}

void DisplayModeDlg::button(int id) {
    if (id == 1) {
        // Subtracting 21 maps ids 21–23 back to modes 0–2. One radio is always checked, because
        // the constructor checks one and the group is exclusive.
        m_display.SetMode(m_group->checkedId() - 21);
        done(1);
    } else if (id == 2) {
        done(2);
    } else if (id == 3) {
        ShowHelp(this, kHelpTopic);
    }
}

// Clearing m_available after closing stops the destructor from closing the kind a second time.
void DisplayModeDlg::done(int result) {
    if (m_available) {
        displayModeKind().close();
        m_available = false;
    }
    QDialog::done(result);
}

// Only Enter, Escape and F1 are taken here. Other keys go to QDialog, whose own Escape handling is
// never reached.
void DisplayModeDlg::keyPressEvent(QKeyEvent* event) {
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
