// SPDX-License-Identifier: MIT
#include "kelvra/shell/kernel_driver_view.h"

#include "kelvra/engine/simulation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace kelvra {

// m_clock is declared before m_driver, so the clock already exists when the driver is built with
// it.
KernelDriver::KernelDriver(Simulation& simulation, QObject* parent)
    : QObject(parent), m_driver(simulation, m_clock), m_timer(new QTimer(this)),
      m_userTimer(new QTimer(this)) {
    // The gate reports idle only while no modal widget is active, so idle steps wait while a
    // dialog or message box is open.
    m_driver.setIdleGate([] { return QApplication::activeModalWidget() == nullptr; });
    // Single-shot: rearm starts it anew with each fresh wait, so it needs no period.
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &KernelDriver::runBatch);
    // Interval 0 with single shot runs deliverInput on the next pass of the event loop, not inside
    // the caller.
    m_userTimer->setSingleShot(true);
    m_userTimer->setInterval(0);
    connect(m_userTimer, &QTimer::timeout, this, &KernelDriver::deliverInput);
}

void KernelDriver::start() {
    // The clock starts before the driver, because MonotonicClock reports 0 until started.
    m_clock.start();
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
    m_driver.start();
    rearm();
}

void KernelDriver::userChanged() {
    // Changes made before the timer fires share one delivery.
    if (!m_userTimer->isActive()) {
        m_userTimer->start();
    }
}

void KernelDriver::runBatch() {
    m_driver.wake();
    rearm();
}

void KernelDriver::deliverInput() {
    m_driver.inputHandled();
    rearm();
}

void KernelDriver::pause() {
    m_driver.pause();
    rearm();
}

void KernelDriver::run() {
    m_driver.run();
    rearm();
}

void KernelDriver::step() {
    m_driver.step();
    rearm();
}

void KernelDriver::setSpeed(int factor) {
    m_driver.setSpeed(factor);
    rearm();
}

void KernelDriver::clockReset() {
    m_driver.clockReset();
    rearm();
}

// An empty wait means nothing is due, so the timer stops and nothing runs until input or a
// command. The cap of 1 << 30 ms keeps the value within int: a wait of 5,000,000,000 ms arms
// 1,073,741,824 ms, and the driver is asked again when that fires.
void KernelDriver::rearm() {
    emit clockChanged();
    const auto wait = m_driver.msUntilNextWake();
    if (!wait) {
        m_timer->stop();
        return;
    }
    m_timer->start(static_cast<int>(std::min<EventKernel::Ms>(*wait, 1 << 30)));
}

bool KernelDriver::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // The input is about to be handled: let everything due before it happen first.
        m_driver.catchUp();
        break;
    // Releases and the wheel may have changed the simulation, so a delivery is also queued.
    // Presses only catch up. The event always goes on to its target.
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        m_driver.catchUp();
        userChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelvra
