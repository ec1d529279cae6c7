// SPDX-License-Identifier: MIT
#include "setup/pathinputdlg_view.h"

#include "setup/dialog_units_view.h"
#include "setup/pathdialog_view.h"
#include "setup/setup_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace setup {

// The default runner shows the selection dialog modally through exec. setPathDialogRunner can
// replace it with any function that returns a result code.
CPathInputDlg::CPathInputDlg(const std::string& path, QWidget* parent)
    : QDialog(parent), m_runner([](CPathDialog& dialog) { return dialog.exec(); }) {
    setFont(kelvra::DialogFont());
    setFixedSize(dluToPixelX(187), dluToPixelY(69));
    setWindowTitle(QString::fromUtf8(GetString(7005, 10)));

    auto* label = new QLabel(QString::fromUtf8(GetString(7004, 10)), this);
    // Wider than the 124 units of the Windows template: Liberation Sans needs the room.
    label->setGeometry(dluRect(7, 14, 173, 11));
    m_edit = new QLineEdit(QString::fromStdString(path), this);
    m_edit->setGeometry(dluRect(7, 27, 151, 12));
    m_browse = new QPushButton(QStringLiteral(">>"), this);
    m_browse->setGeometry(dluRect(158, 27, 22, 12));
    // OK is the only default button, and the other buttons have autoDefault off. Enter in the edit
    // field therefore accepts the dialog instead of opening the tree or cancelling.
    m_browse->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(dluRect(7, 48, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8(GetString(7001, 10)), this);
    cancel->setGeometry(dluRect(130, 48, 50, 14));
    cancel->setAutoDefault(false);

    connect(m_browse, &QPushButton::clicked, this, &CPathInputDlg::browse);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the edit field at call time, so the result reflects both typing and a path picked through
// browse. toStdString gives UTF-8.
std::string CPathInputDlg::path() const {
    return m_edit->text().toStdString();
}

void CPathInputDlg::browse() {
    // The selection dialog is a child of this one and lives only for this call. On any result but
    // Accepted the edit field keeps its text.
    CPathDialog dialog(this);
    if (m_runner(dialog) == QDialog::Accepted) {
        m_edit->setText(QString::fromStdString(dialog.selectedPath()));
    }
}

} // namespace setup
