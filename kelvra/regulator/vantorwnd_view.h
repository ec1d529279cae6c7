// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/regulator/manualdlg_view.h"

#include <QPointer>
#include <QWidget>

#include <string>

class QMenu;

namespace kelvra {

class EventKernel;
class VantorPanelWnd;
class VantorWindowModel;

// One regulator: the front-panel picture and the line of text under it. It opens the
// manual dialog when the model asks and forwards the dialogs of the panel menu.
class VantorWnd : public QWidget {
    Q_OBJECT
public:
    VantorWnd(VantorWindowModel& model, EventKernel& kernel, QWidget* parent);
    ~VantorWnd() override;

    VantorWindowModel& model() { return m_model; }
    VantorPanelWnd* panel() { return m_panel; }
    ManualDlg* manualDialog() { return m_manual.data(); }
    // The text under the panel, as painted.
    QString lineText() const;
    // Commands of the manual dialog and the panel menu: the manual dialog's are posted.
    void postCommand(int code);

    // The panel menu, opened from the keyboard below the panel.
    QMenu* openMenuFromKeyboard();

    // The model asked for a repaint: what it shows is painted again only if it changed.
    void showChanges();

signals:
    void setupRequested(int unit);              // command 100
    void currentTransformerRequested(int unit); // command 102
    // The manual dialog exists but is not shown yet: the place to move it.
    void manualDialogCreated(ManualDlg* dialog);
    // The panel menu asked for the trend, events or reasoning of this unit (kPanelTrend ...).
    void unitWindowRequested(int id, int unit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void placePanel();
    void openManual();
    void closeManual();
    void nameForScreenReaders();

    // What the last repaint request found shown; anything the paints draw from the model
    // belongs here, or a change of it would not be painted.
    struct Shown {
        QString text;
        std::string name;
        int symbol = -1;
    };

    VantorWindowModel& m_model;
    EventKernel& m_kernel;
    VantorPanelWnd* m_panel;
    QPointer<ManualDlg> m_manual;
    Shown m_shown;
};

} // namespace kelvra
