// SPDX-License-Identifier: MIT
#include "setup/pathdialog_view.h"

#include "setup/dialog_units_view.h"
#include "setup/drivetreectrl_view.h"
#include "setup/setup_texts.h"

#include <QPushButton>

#include <filesystem>
#include <system_error>

namespace setup {

// The window has a fixed size and a fixed screen position of 300,200. Every control is placed by a
// rectangle given in dialog units.
CPathDialog::CPathDialog(QWidget* parent, bool fillDrives) : QDialog(parent) {
    setFont(kelvra::DialogFont());
    setFixedSize(dluToPixelX(257), dluToPixelY(165));
    move(300, 200);

    m_tree = new CDriveTreeCtrl(this);
    m_tree->setGeometry(dluRect(7, 7, 180, 151));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(dluRect(200, 7, 50, 14));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setGeometry(dluRect(200, 24, 50, 14));
    connect(m_ok, &QPushButton::clicked, this, &CPathDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // OK without a selected item would have no path to give.
    m_ok->setEnabled(false);
    // Only the first argument of currentItemChanged is used. Losing the current item disables OK
    // again.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_ok->setEnabled(current != nullptr); });

    if (fillDrives) {
        m_tree->fillDrives();
        std::error_code error;
        // The error_code overload does not throw. On failure current_path gives an empty path, and
        // that is passed on.
        m_tree->selectDriveOf(std::filesystem::current_path(error).string());
    }
    setWindowTitle(QString::fromUtf8(GetString(7009, 10)));
    cancel->setText(QString::fromUtf8(GetString(7001, 10)));
}

void CPathDialog::accept() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    // A placeholder item, like no item at all, leaves the dialog open and selectedPath unchanged.
    if (item == nullptr || CDriveTreeCtrl::isPlaceholder(item)) {
        return;
    }
    // The path is stored before QDialog::accept, so it is set by the time exec returns Accepted.
    m_selectedPath = m_tree->fullPath(item);
    QDialog::accept();
}

} // namespace setup
