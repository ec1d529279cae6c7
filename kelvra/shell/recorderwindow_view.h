// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/simulation.h"
#include "kelvra/shell/recorderview_common_view.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace kelvra {

// What every window over the running simulation has in common (trend, events, reasoning): a
// top-level window of the main window's with its help page behind F1 and a Help button, the
// owner of the boxes it raises, one observer of the simulation's instants for as long as it
// lives, and export buttons that ask for a file first. A window of this kind builds only its
// own content: it creates the Help button where its layout wants it, subscribes once and
// names its exports.
class RecorderWindow : public QWidget {
    Q_OBJECT
public:
    ~RecorderWindow() override;

    QPushButton* helpButton() { return m_help; }
    int helpTopic() const { return m_helpTopic; }
    // Stands in for the file dialogs of the export buttons (tests).
    void setExportChooser(ExportChooser chooser) { m_chooser = std::move(chooser); }

protected:
    RecorderWindow(Simulation& simulation, int helpTopic, QWidget* parent);

    Simulation& simulation() { return m_simulation; }
    // The Help button, created where the window's own controls want it in their order.
    QPushButton* createHelpButton();
    // Calls observer after every instant the simulation delivers, until the window goes.
    void observeInstants(Simulation::InstantObserver observer);
    // A button that asks for the file to export into, proposing `proposed`, and writes it.
    void connectExport(QPushButton* button, ExportKind kind, const QString& proposed,
                       std::function<bool(const QString&)> write);
    // The Help button's text in the current language: part of every window's relabel().
    void relabelHelp();

    void keyPressEvent(QKeyEvent* event) override;

private:
    Simulation& m_simulation;
    int m_helpTopic;
    InstantSubscription m_subscription;
    QPushButton* m_help = nullptr;
    ExportChooser m_chooser;
};

} // namespace kelvra
