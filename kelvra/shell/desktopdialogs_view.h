// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/recorderview_common_view.h"

#include <QList>
#include <QRect>

#include <functional>

class QDialog;
class QWidget;

namespace kelvra {

// How the main window runs its dialogs: modal to it alone (the help stays usable beside
// them), a configuration file chosen in a dialog of the current language, and where a dialog
// that must leave the desktop in view is placed. Tests stand in for the modal loop and the file
// dialog.
class DesktopDialogs {
public:
    // How a modal dialog is run (exec() by default) and how a file is chosen from the prepared
    // file dialog (an empty path: cancelled).
    using ModalRunner = std::function<int(QDialog&)>;

    explicit DesktopDialogs(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

    void setModalRunner(ModalRunner runner) { m_runModal = std::move(runner); }
    void setFileChooser(ExportChooser chooser) { m_chooseFile = std::move(chooser); }
    const ExportChooser& fileChooser() const { return m_chooseFile; }

    int run(QDialog& dialog) const;
    // A configuration file to open or to save into; empty: cancelled.
    QString chooseConfigFile(bool save) const;
    // A load profile to play, starting in folder (when it exists); empty: cancelled.
    QString chooseProfileFile(const QString& folder) const;
    // Moves dialog, before it is shown, to the free place of the screen nearest to the right
    // of the main window at height top (global), clear of every rectangle of keepClear.
    void placeRightOf(QWidget* dialog, int top, const QList<QRect>& keepClear) const;

private:
    QWidget* m_mainWindow;
    ModalRunner m_runModal;
    ExportChooser m_chooseFile;
};

} // namespace kelvra
