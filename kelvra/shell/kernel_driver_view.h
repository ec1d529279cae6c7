// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/realtime_driver.h"

#include <QElapsedTimer>
#include <QObject>

class QTimer;

namespace kelvra {

class Simulation;

// The desktop's host of the real-time driver: one timer re-armed for the next expiry, and an
// application-wide event filter so that the user's input acts at the present instant, after
// every instant that fell due before it. Idle steps are held while a modal dialog or message
// box is open. Nothing runs in between, so an idle program uses no processor time.
class KernelDriver : public QObject {
    Q_OBJECT
public:
    KernelDriver(Simulation& simulation, QObject* parent);

    void start();
    // Something the user did may have changed the simulation: deliver the present instant
    // (soon, not inside the caller) and re-arm.
    void userChanged();
    // The timer woke: deliver what is due and re-arm.
    void runBatch();

    // The pace of the simulated clock (see RealTimeDriver); each re-arms the timer.
    void pause();
    void run();
    void step();
    void setSpeed(int factor);
    // The simulation's clock was put back to 0 (a lesson opened).
    void clockReset();
    const RealTimeDriver& driver() const { return m_driver; }

signals:
    // Simulated time went on, or its pace changed.
    void clockChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MonotonicClock final : public TimeSource {
    public:
        void start() { m_timer.start(); }
        EventKernel::Ms elapsedMs() const override {
            return m_timer.isValid() ? m_timer.elapsed() : 0;
        }

    private:
        QElapsedTimer m_timer;
    };

    void deliverInput();
    void rearm();

    MonotonicClock m_clock;
    RealTimeDriver m_driver;
    QTimer* m_timer;
    QTimer* m_userTimer;
};

} // namespace kelvra
