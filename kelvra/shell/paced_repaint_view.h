// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

namespace kelvra {

class KernelDriver;

// Shows what a recorder window's observers noted as changed, at most once per pace of
// wall-clock time while the real-time driver runs fast: at x50 a tick comes every 16 ms, and a
// table or chart that nobody can read at 30 frames a second cost most of the desktop's time.
// Nothing is lost: what changed last is shown at the end of the driver's batch after which
// none comes within the pace (a pause, a slow speed, the last step), so a paused window shows
// the last state. Without a driver (tests that run the simulation themselves) every change is
// shown at once, as before.
class PacedRepaint : public QObject {
    Q_OBJECT
public:
    PacedRepaint(int paceMs, std::function<void()> show, QObject* parent);

    // The driver whose batches set the pace; none: every change is shown at once.
    void follow(KernelDriver* driver);
    // Something the window shows changed.
    void changed();
    bool pending() const { return m_pending; }

private:
    void batchDone();
    void showNow();

    int m_paceMs;
    std::function<void()> m_show;
    KernelDriver* m_driver = nullptr;
    QElapsedTimer m_lastShown;
    bool m_pending = false;
};

} // namespace kelvra
