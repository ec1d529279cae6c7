// SPDX-License-Identifier: MIT
#include "kelvra/shell/globaldlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/dialog_kind.h"

namespace kelvra {

// m_available records whether tryOpen granted this dialog its kind. Only a dialog that got the
// kind ever closes it.
GlobalDlg::GlobalDlg(DialogKind& kind, std::uint16_t parameter, int helpTopic, QWidget* owner)
    : BitButtonDlg(owner, Qt::StrongFocus), m_kind(kind), m_helpTopic(helpTopic),
      m_available(kind.tryOpen(parameter)) {}

GlobalDlg::~GlobalDlg() {
    // done clears m_available, so a dialog already closed through done does not close its kind a
    // second time here.
    if (m_available) {
        m_kind.close();
    }
}

void GlobalDlg::setUp(int widthDlu, int heightDlu, const QString& caption) {
    setFixedSize(dluX(widthDlu), dluY(heightDlu));
    setWindowTitle(caption);
}

void GlobalDlg::button(int id) {
    // Id 1 is OK, 2 is Cancel and 3 is Help; other ids do nothing. When store returns false, the
    // dialog stays open.
    if (id == 1) {
        if (store()) {
            done(1);
        }
    } else if (id == 2) {
        done(2);
    } else if (id == 3) {
        ShowHelp(this, m_helpTopic);
    }
}

void GlobalDlg::done(int result) {
    // The kind is free as soon as the dialog closes, not only when it is destroyed.
    if (m_available) {
        m_kind.close();
        m_available = false;
    }
    QDialog::done(result);
}

} // namespace kelvra
