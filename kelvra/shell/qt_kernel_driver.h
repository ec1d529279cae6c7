#pragma once

#include <QElapsedTimer>
#include <QObject>

class QTimer;

namespace kelvra {

class Simulation;

// Drives the event kernel in real time: one timer re-armed for the next expiry, kernel time =
// milliseconds since start. After each batch and after each user action a few supervisor
// steps run, but never while a modal dialog or message box is open. Nothing runs in between,
// so an idle program uses no processor time.
class KernelDriver : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdleStepsPerBatch = 3;

    KernelDriver(Simulation& simulation, QObject* parent);

    void start();
    // Something the user did may have changed the simulation: deliver posted commands, run
    // idle steps and re-arm (soon, not inside the caller).
    void userChanged();
    // Delivers what is due now and what is posted, then the idle steps; re-arms the timer.
    void runBatch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void idleSteps();
    void rearm();

    Simulation& m_simulation;
    QTimer* m_timer;
    QTimer* m_userTimer;
    QElapsedTimer m_clock;
};

} // namespace kelvra
