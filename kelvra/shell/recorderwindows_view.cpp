// SPDX-License-Identifier: MIT
#include "kelvra/shell/recorderwindows_view.h"

#include "kelvra/shell/paced_repaint_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/regulator/vantorpanelwnd_view.h"
#include "kelvra/shell/eventswnd_view.h"
#include "kelvra/shell/reasoningwnd_view.h"
#include "kelvra/shell/trendwnd_view.h"

#include <QComboBox>

namespace kelvra {

namespace {

// Opened the first time: a little down and right of the main window's corner, each further
// than the last, so that none hides another's title.
void showBeside(QWidget* window, const QWidget* mainWindow, bool created, int offsetDlu) {
    // Only a window just created is moved; an existing one keeps wherever the user left it.
    if (created) {
        window->move(mainWindow->pos() + QPoint(dluX(offsetDlu), dluY(offsetDlu)));
    }
    window->show();
    // Raising and activating also bring a window that was already open to the front.
    window->raise();
    window->activateWindow();
}

} // namespace

RecorderWindows::RecorderWindows(Recorder& recorder, Simulation& simulation, QWidget* mainWindow,
                                 KernelDriver* driver)
    : m_recorder(recorder), m_simulation(simulation), m_mainWindow(mainWindow), m_driver(driver) {}

RecorderWindows::~RecorderWindows() {
    delete m_trend;
    delete m_events;
    delete m_reasoning;
}

TrendWnd* RecorderWindows::trend() const {
    return m_trend;
}

EventsWnd* RecorderWindows::events() const {
    return m_events;
}

ReasoningWnd* RecorderWindows::reasoning() const {
    return m_reasoning;
}

void RecorderWindows::showTrend() {
    // Decided before construction, because after it the pointer is no longer null.
    const bool created = m_trend == nullptr;
    if (created) {
        m_trend = new TrendWnd(m_recorder, m_simulation, m_mainWindow);
        // With a null driver the pacer shows each change at once.
        m_trend->pacer()->follow(m_driver);
        // Given at creation, since setLessonTitle passes the title on only to a trend window that
        // already exists.
        m_trend->setLessonTitle(m_lessonTitle);
    }
    // The offsets 30, 50 and 70 dialog units keep each window's title clear of the others.
    showBeside(m_trend, m_mainWindow, created, 30);
}

void RecorderWindows::showEvents() {
    const bool created = m_events == nullptr;
    if (created) {
        m_events = new EventsWnd(m_recorder, m_simulation, m_mainWindow);
        m_events->pacer()->follow(m_driver);
    }
    showBeside(m_events, m_mainWindow, created, 50);
}

void RecorderWindows::showReasoning() {
    const bool created = m_reasoning == nullptr;
    if (created) {
        m_reasoning = new ReasoningWnd(m_simulation, m_mainWindow);
        m_reasoning->pacer()->follow(m_driver);
    }
    showBeside(m_reasoning, m_mainWindow, created, 70);
}

void RecorderWindows::showUnit(int id, int unit) {
    switch (id) {
    case kPanelTrend:
        showTrend();
        m_trend->showOnly(unit);
        break;
    case kPanelEvents:
        showEvents();
        // The filter's entries are one ahead of unit numbers, so unit 0 selects index 1.
        m_events->unitFilter()->setCurrentIndex(unit + 1);
        break;
    case kPanelReasoning:
        showReasoning();
        // setUnit ignores a unit the list does not hold, keeping the current one.
        m_reasoning->setUnit(unit);
        break;
    // Any other id opens nothing.
    default:
        break;
    }
}

void RecorderWindows::relabel() {
    if (m_trend != nullptr) {
        m_trend->relabel();
    }
    if (m_events != nullptr) {
        m_events->relabel();
    }
    if (m_reasoning != nullptr) {
        m_reasoning->relabel();
    }
}

void RecorderWindows::setLessonTitle(const QString& title) {
    // Kept for a trend window created later, which gets it in showTrend().
    m_lessonTitle = title;
    if (m_trend != nullptr) {
        m_trend->setLessonTitle(m_lessonTitle);
    }
}

void RecorderWindows::restarted() {
    // Only windows already open are repainted; the reasoning window is not touched here.
    if (m_trend != nullptr) {
        m_trend->update();
    }
    if (m_events != nullptr) {
        m_events->update();
    }
}

} // namespace kelvra
