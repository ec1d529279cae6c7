// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/reasoning.h"
#include "kelvra/shell/recorderwindow_view.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

#include <array>

class QComboBox;
class QPushButton;

namespace kelvra {

class PacedRepaint;
class ReasoningPanel;
class Simulation;

// Why a regulator has or has not tapped, for one chosen unit: the terms of its last step, the
// integrator's progress towards a command, the time to the next command and the command
// pause, all from the regulator's own step (ExplainRegulator). It repaints when the unit has
// stepped or the simulation ticked, never on a clock of its own.
class ReasoningWnd : public RecorderWindow {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 4003;
    // At most one repaint per pace of wall-clock time while the clock runs fast.
    static constexpr int kPaceMs = 100;

    ReasoningWnd(Simulation& simulation, QWidget* parent = nullptr);
    ~ReasoningWnd() override;

    void relabel();
    // Chooses the unit shown (0..9); an absent one is ignored.
    void setUnit(int unit);
    int unit() const;

    QComboBox* unitChoice() { return m_unit; }
    ReasoningPanel* panel() { return m_panel; }
    PacedRepaint* pacer() { return m_pacer; }

private:
    void follow();

    QComboBox* m_unit = nullptr;
    ReasoningPanel* m_panel = nullptr;
    PacedRepaint* m_pacer = nullptr;
    long m_lastStep = -1;
    bool m_lastPause = false;
};

// The painted part; what its last paint wrote is kept for tests.
class ReasoningPanel : public QWidget {
    Q_OBJECT
public:
    // The deviation scale of the last paint: its reach in bands either side, where the
    // measured and the effective deviation stood on it, and the texts written for values
    // beyond it.
    struct ScaleDrawn {
        double reach = 0.0;
        ScalePlace measured;
        ScalePlace effective;
        QStringList beyondTexts;
    };

    ReasoningPanel(ReasoningWnd& owner, Simulation& simulation, QWidget* parent);

    // The lines of the last paint, "label: value" each, and the progress bar's value.
    const QStringList& lines() const { return m_lines; }
    double progressDrawn() const { return m_progress; }
    int paints() const { return m_paints; }
    const ScaleDrawn& scaleDrawn() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Writes a text with its baseline at `baseline`, laid out once for as long as the paints
    // keep writing it: the labels, the scale's numbers and the settings stay the same from
    // paint to paint, and laying them out anew was most of the panel's cost at x50.
    void write(QPainter& p, const QPointF& baseline, const QString& text);

    ReasoningWnd& m_owner;
    Simulation& m_simulation;
    // What the last paint and this one wrote, in the plain font and in bold; a text the last
    // paint did not write is dropped, so values that moved on go.
    struct LaidOut {
        QHash<QString, QStaticText> now;
        QHash<QString, QStaticText> before;
    };
    std::array<LaidOut, 2> m_laidOut;
    QFont m_laidOutFont;
    QStringList m_lines;
    double m_progress = 0.0;
    int m_paints = 0;
    ScaleDrawn m_scale;
};

} // namespace kelvra
