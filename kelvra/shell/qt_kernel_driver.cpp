/*
 * Runs the simulation's event kernel against wall-clock time. start() starts the clock, installs
 * an application-wide event filter and arms a single-shot precise timer for the kernel's next due
 * time. Each batch moves kernel time up to the elapsed milliseconds, delivers posted work and due
 * timers, runs idle steps and re-arms. A mouse release, key release or wheel event queues a
 * zero-delay batch through a second timer, so that batch runs after the current event returns.
 */
#include "kelvra/shell/qt_kernel_driver.h"

#include "kelvra/shell/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace kelvra {

KernelDriver::KernelDriver(Simulation& simulation, QObject* parent)
    : QObject(parent), m_simulation(simulation), m_timer(new QTimer(this)),
      m_userTimer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &KernelDriver::runBatch);
    m_userTimer->setSingleShot(true);
    m_userTimer->setInterval(0);
    connect(m_userTimer, &QTimer::timeout, this, &KernelDriver::runBatch);
}

void KernelDriver::start() {
    m_clock.start();
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
    rearm();
}

void KernelDriver::userChanged() {
    if (!m_userTimer->isActive()) {
        m_userTimer->start();
    }
}

void KernelDriver::runBatch() {
    EventKernel& kernel = m_simulation.kernel();
    if (m_clock.isValid()) {
        // Kernel time never moves back: if the kernel already stands past the clock, its time is
        // kept.
        kernel.setNow(std::max(kernel.now(), static_cast<EventKernel::Ms>(m_clock.elapsed())));
    }
    kernel.drainPosted();
    kernel.runDueTimers();
    // Drained a second time because the timers that just ran may have posted more.
    kernel.drainPosted();
    idleSteps();
    rearm();
}

void KernelDriver::idleSteps() {
    if (QApplication::activeModalWidget() != nullptr) {
        return;
    }
    for (int i = 0; i < kIdleStepsPerBatch; ++i) {
        m_simulation.idleStep();
    }
}

void KernelDriver::rearm() {
    const auto due = m_simulation.kernel().nextDue();
    if (!due || !m_clock.isValid()) {
        m_timer->stop();
        return;
    }
    const auto wait = std::max<EventKernel::Ms>(0, *due - m_clock.elapsed());
    // The wait is capped at 2^30 ms so that the cast to QTimer's int interval cannot overflow.
    m_timer->start(static_cast<int>(std::min<EventKernel::Ms>(wait, 1 << 30)));
}

bool KernelDriver::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        userChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelvra
