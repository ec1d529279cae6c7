// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace kelvra {

class KernelDriver;

class EventsWnd;
class ReasoningWnd;
class Recorder;
class Simulation;
class TrendWnd;

// The main window's windows over the recorder and the regulators (trend, events, reasoning):
// each made when first asked for, beside the main window, and raised when asked for again; a
// change of language or of the lesson reaches those that are open.
class RecorderWindows {
public:
    // driver, when there is one, paces the windows' repaints by its batches of instants.
    RecorderWindows(Recorder& recorder, Simulation& simulation, QWidget* mainWindow,
                    KernelDriver* driver = nullptr);
    // They read the recorder: they go before it does.
    ~RecorderWindows();
    RecorderWindows(const RecorderWindows&) = delete;
    RecorderWindows& operator=(const RecorderWindows&) = delete;

    // Null until opened.
    TrendWnd* trend() const;
    EventsWnd* events() const;
    ReasoningWnd* reasoning() const;

    void showTrend();
    void showEvents();
    void showReasoning();
    // What a regulator's panel menu asks for (kPanelTrend, kPanelEvents, kPanelReasoning):
    // the window for that unit alone.
    void showUnit(int id, int unit);

    // The texts of the current language, in every open window.
    void relabel();
    // The lesson open, which the trend's pictures name; empty while none is.
    void setLessonTitle(const QString& title);
    // The simulation started anew: what is drawn is redrawn.
    void restarted();

private:
    Recorder& m_recorder;
    Simulation& m_simulation;
    QWidget* m_mainWindow;
    KernelDriver* m_driver;
    QPointer<TrendWnd> m_trend;
    QPointer<EventsWnd> m_events;
    QPointer<ReasoningWnd> m_reasoning;
    QString m_lessonTitle;
};

} // namespace kelvra
