// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/recorderwindow_view.h"

#include <cstddef>

class QComboBox;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace kelvra {

class EventLogModel;
class LogCellDelegate;
class PacedRepaint;
class Recorder;
struct RecorderEvent;
class Simulation;

// The recorder's event log, filtered by unit and by kind, and under it, on two tabs, its
// counters per unit and the voltage-quality figures since the last clearing. New entries are
// appended as they come, after the instant that logged them; the counters and the figures are
// refreshed at every tick, when the time outside the band may have grown, at most once a pace.
class EventsWnd : public RecorderWindow {
    Q_OBJECT
public:
    // The kind filter's choices, in the order of the list.
    enum class KindFilter { All, Commands, Taps, Modes, Network, FilesAndUnits };
    static constexpr int kHelpTopic = 4002;
    // At most one refresh per pace of wall-clock time while the clock runs fast.
    static constexpr int kPaceMs = 100;

    EventsWnd(Recorder& recorder, Simulation& simulation, QWidget* parent = nullptr);
    ~EventsWnd() override;

    void relabel();

    // The log's lines are formatted when shown, from the recorder's entries: the window holds
    // one number per line, not a widget item per cell.
    QTableView* log() { return m_log; }
    QTableWidget* counters() { return m_counters; }
    // One column per unit seen, then the busbar and the load; one row per figure.
    QTableWidget* quality() { return m_quality; }
    QTabWidget* tabs() { return m_tabs; }
    QComboBox* unitFilter() { return m_unitFilter; }
    QComboBox* kindFilter() { return m_kindFilter; }
    QPushButton* resetButton() { return m_reset; }
    QPushButton* csvButton() { return m_csv; }
    PacedRepaint* pacer() { return m_pacer; }
    // The log's cells the style laid out and drew, all paints together; the others were
    // painted from the pictures kept of them.
    long logCellsDrawn() const;

    // The counters and the whole log as kelvra-sim's --events file, written atomically; false,
    // after a box that says so, when the file could not be written.
    bool exportCsv(const QString& path);

    // The line of the log for an event, in the current language.
    static QString describe(const RecorderEvent& event);
    static KindFilter kindOf(const RecorderEvent& event);

private:
    void refill();
    void followUnits();
    void appendNew();
    void refreshCounters();
    void refreshQuality();
    bool passes(const RecorderEvent& event) const;

    Recorder& m_recorder;
    EventLogModel* m_logModel = nullptr;
    LogCellDelegate* m_logCells = nullptr;
    QTableView* m_log = nullptr;
    QTableWidget* m_counters = nullptr;
    QTableWidget* m_quality = nullptr;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_unitFilter = nullptr;
    QComboBox* m_kindFilter = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_csv = nullptr;
    PacedRepaint* m_pacer = nullptr;
    std::size_t m_seen = 0; // entries of the log already looked at (Recorder::loggedTotal)
};

} // namespace kelvra
