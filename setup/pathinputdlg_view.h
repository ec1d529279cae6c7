// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace setup {

class CPathDialog;

// The path input dialog (dialog 137): the destination path in an edit field, ">>" to pick it
// from the drive tree, OK and Cancel.
class CPathInputDlg : public QDialog {
    Q_OBJECT
public:
    // Runs the path selection dialog and returns its result code; by default modally.
    using PathDialogRunner = std::function<int(CPathDialog&)>;

    explicit CPathInputDlg(const std::string& path, QWidget* parent = nullptr);

    std::string path() const;
    QLineEdit* edit() const { return m_edit; }
    QPushButton* browseButton() const { return m_browse; }
    void setPathDialogRunner(PathDialogRunner runner) { m_runner = std::move(runner); }

private:
    void browse();

    QLineEdit* m_edit;
    QPushButton* m_browse;
    PathDialogRunner m_runner;
};

} // namespace setup
