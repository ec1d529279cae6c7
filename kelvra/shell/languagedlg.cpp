/*
 * Builds a fixed-size dialog with three radio buttons, one per text language, and three bit
 * buttons with ids 1, 2 and 3: 1 takes the choice, 2 closes without it, 3 opens help topic 3001
 * and leaves the dialog open. A single static DialogKind is shared by every instance, and
 * m_available records whether tryOpen(0) granted this one. Whatever was granted is closed exactly
 * once, in done or else in the destructor. Return and Enter, Escape and F1 go through button with
 * the same three ids as the buttons.
 */
#include "kelvra/shell/languagedlg.h"

#include "kelvra/controls/bitbutton.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/dialogunits.h"
#include "kelvra/shell/global_dialogs.h"
#include "kelvra/shell/helpwnd.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>

namespace kelvra {

namespace {
DialogKind& languageKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kHelpTopic = 3001;
} // namespace

LanguageDlg::LanguageDlg(QWidget* owner)
    : QDialog(owner), m_group(new QButtonGroup(this)), m_available(languageKind().tryOpen(0)) {
    setFont(DialogFont());
    setFixedSize(dluX(141), dluY(56));
    setWindowTitle(QString::fromUtf8(GetString(4005, 7)));
    const std::array<int, 3> rows{11, 23, 35};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(
            QString::fromUtf8(GetString(static_cast<std::uint32_t>(3041 + i), 6)), this);
        radio->setGeometry(dluRect(17, rows[static_cast<std::size_t>(i)], 80, 10));
        // Ids 31 to 33 follow string ids 3041 to 3043; LanguageButton and LanguageOfButton map
        // between these ids and LanguageIndex.
        m_group->addButton(radio, 31 + i);
    }
    m_group->button(LanguageButton(LanguageIndex))->setChecked(true);
    // Each pair is a button id and its top in dialog units: 1 at 5, 2 at 18, 3 at 41.
    const std::array<std::pair<int, int>, 3> buttons{{{1, 5}, {2, 18}, {3, 41}}};
    for (const auto& [id, y] : buttons) {
        auto* b = new BitButton(id, this);
        b->setGeometry(dluRect(112, y, 26, 11));
        connect(b, &BitButton::clicked, this, &LanguageDlg::button);
    }
}

LanguageDlg::~LanguageDlg() {
    if (m_available) {
        languageKind().close();
    }
}

void LanguageDlg::button(int id) {
    if (id == 1) {
        // The language is stored only here, on id 1; id 2 leaves LanguageIndex as it was.
        LanguageIndex = LanguageOfButton(m_group->checkedId());
        done(1);
    } else if (id == 2) {
        done(2);
    } else if (id == 3) {
        ShowHelp(this, kHelpTopic);
    }
}

void LanguageDlg::done(int result) {
    if (m_available) {
        languageKind().close();
        // Clearing the flag keeps the destructor from closing the kind a second time.
        m_available = false;
    }
    QDialog::done(result);
}

void LanguageDlg::keyPressEvent(QKeyEvent* event) {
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
