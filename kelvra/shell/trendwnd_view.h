// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/recorderview_common_view.h"

#include <QWidget>

#include <array>
#include <cstddef>

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollBar;

namespace kelvra {

class Recorder;
class Simulation;
class TrendChart;

// A strip chart over simulated time, painted from the recorder's ring: the busbar and the
// chosen units' voltages with their bands, their taps as steps and, below, their currents. It
// repaints when the recorder has taken a new sample, never on a clock of its own, so an idle
// simulation costs it nothing.
class TrendWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> kWindowMinutes{2, 10, 30, 120};
    static constexpr int kHelpTopic = 4001;

    TrendWnd(Recorder& recorder, Simulation& simulation, QWidget* parent = nullptr);
    ~TrendWnd() override;

    // Sets the texts of the current language again.
    void relabel();

    QCheckBox* unitBox(int unit) { return m_units[static_cast<std::size_t>(unit)]; }
    QCheckBox* busbarBox() { return m_busbar; }
    QCheckBox* voltageBox() { return m_voltage; }
    QCheckBox* tapBox() { return m_tap; }
    QCheckBox* currentBox() { return m_current; }
    QComboBox* windowChoice() { return m_window; }
    QPushButton* pauseButton() { return m_pause; }
    QScrollBar* lookBack() { return m_scroll; }
    TrendChart* chart() { return m_chart; }
    QPushButton* csvButton() { return m_csv; }
    QPushButton* pngButton() { return m_png; }
    QPushButton* helpButton() { return m_help; }

    // The whole ring as kelvra-sim's CSV, and the chart as it is drawn now, as PNG, written
    // atomically; false, after a box that says so, when the file could not be written.
    bool exportCsv(const QString& path);
    bool exportPng(const QString& path);
    // Stands in for the file dialogs of the export buttons (tests).
    void setExportChooser(ExportChooser chooser) { m_chooser = std::move(chooser); }

    // Shows only this unit (the regulator's panel menu).
    void showOnly(int unit);

    bool paused() const;
    // The simulated time at the right edge of the chart, ms.
    long long viewEnd() const;
    long long windowMs() const;
    bool unitChosen(int unit) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tick();
    void pauseToggled(bool paused);
    void updateScrollRange();

    Recorder& m_recorder;
    Simulation& m_simulation;
    int m_observerId = 0;
    std::array<QCheckBox*, 10> m_units{};
    QCheckBox* m_busbar = nullptr;
    QCheckBox* m_voltage = nullptr;
    QCheckBox* m_tap = nullptr;
    QCheckBox* m_current = nullptr;
    QComboBox* m_window = nullptr;
    QPushButton* m_pause = nullptr;
    QScrollBar* m_scroll = nullptr;
    TrendChart* m_chart = nullptr;
    QPushButton* m_csv = nullptr;
    QPushButton* m_png = nullptr;
    QPushButton* m_help = nullptr;
    ExportChooser m_chooser;
    long long m_frozenEnd = 0;
};

// The chart area itself; what its last paint drew is kept for tests and the curious.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    TrendChart(TrendWnd& owner, Recorder& recorder, QWidget* parent);

    // Lines drawn by the last paint (a voltage, a tap step line or a current each count one).
    int seriesDrawn() const { return m_seriesDrawn; }
    // Samples inside the time window at the last paint, and how many paints there were.
    std::size_t samplesShown() const { return m_samplesShown; }
    int paints() const { return m_paints; }
    // The scales of the last paint, from the samples it showed: voltage in %, taps, current in A.
    struct Scale {
        double lo = 0.0;
        double hi = 0.0;
    };
    Scale voltScale() const { return m_volts; }
    Scale tapScale() const { return m_taps; }
    Scale currentScale() const { return m_amps; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TrendWnd& m_owner;
    Recorder& m_recorder;
    int m_seriesDrawn = 0;
    std::size_t m_samplesShown = 0;
    int m_paints = 0;
    Scale m_volts;
    Scale m_taps;
    Scale m_amps;
};

} // namespace kelvra
