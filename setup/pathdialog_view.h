// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <string>

class QPushButton;

namespace setup {

class CDriveTreeCtrl;

// The path selection dialog (dialog 132): a tree of drives and folders, OK and Cancel.
class CPathDialog : public QDialog {
    Q_OBJECT
public:
    // fillDrives false leaves the tree empty, for callers that add their own roots.
    explicit CPathDialog(QWidget* parent = nullptr, bool fillDrives = true);

    CDriveTreeCtrl* tree() const { return m_tree; }
    QPushButton* okButton() const { return m_ok; }
    const std::string& selectedPath() const { return m_selectedPath; }

    void accept() override;

private:
    CDriveTreeCtrl* m_tree;
    QPushButton* m_ok;
    std::string m_selectedPath;
};

} // namespace setup
