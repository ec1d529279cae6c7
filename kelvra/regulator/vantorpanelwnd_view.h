// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QMenu;

namespace kelvra {

class VantorWindowModel;

// The panel menu's entries for the desktop's windows over the recorder, about this unit; they
// follow the regulator's own entries, whose ids stay as they are.
inline constexpr int kPanelTrend = 1004;
inline constexpr int kPanelEvents = 1005;
inline constexpr int kPanelReasoning = 1006;

// The miniature front panel of a regulator with the display symbol of its state. A click
// opens the panel menu (Setup, Transformers, Manual).
class VantorPanelWnd : public QWidget {
    Q_OBJECT
public:
    VantorPanelWnd(VantorWindowModel& model, QWidget* parent);

    // The image number of the display symbol for the current state.
    int symbolImage() const;
    // The panel menu of the current language; its actions send their ids to the regulator.
    QMenu* buildMenu(QWidget* parent);
    // Opens the panel menu at a point of the screen. Opened from the keyboard, its first item
    // is highlighted, so that the arrow keys and Enter work at once.
    QMenu* openMenu(const QPoint& globalPos, bool fromKeyboard);

signals:
    // One of the entries kPanelTrend .. kPanelReasoning was chosen.
    void unitWindowRequested(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    VantorWindowModel& m_model;
};

// The symbol image for a display state: Slave first, then the capacitive "d I" state.
int DisplaySymbolImage(int parallelProgram, int displayState);

} // namespace kelvra
