// SPDX-License-Identifier: MIT
#include "kelvra/shell/paced_repaint_view.h"

#include "kelvra/shell/kernel_driver_view.h"

#include <utility>

namespace kelvra {

PacedRepaint::PacedRepaint(int paceMs, std::function<void()> show, QObject* parent)
    : QObject(parent), m_paceMs(paceMs), m_show(std::move(show)) {}

void PacedRepaint::follow(KernelDriver* driver) {
    if (m_driver != nullptr) {
        disconnect(m_driver, nullptr, this, nullptr);
    }
    m_driver = driver;
    if (m_driver != nullptr) {
        // Emitted after every batch and every change of pace, once the batch is delivered.
        connect(m_driver, &KernelDriver::clockChanged, this, &PacedRepaint::batchDone);
    }
    if (m_pending) {
        showNow();
    }
}

void PacedRepaint::changed() {
    m_pending = true;
    if (m_driver == nullptr) {
        showNow();
    }
}

void PacedRepaint::batchDone() {
    if (!m_pending) {
        return;
    }
    const qint64 since = m_lastShown.isValid() ? m_lastShown.elapsed() : m_paceMs;
    const auto next = m_driver->driver().msUntilNextWake();
    // Shown now when the pace has run out, or when no batch comes before it does: the next
    // one is the last chance to be on time, and a paused clock brings none.
    if (since >= m_paceMs || !next || since + *next > m_paceMs) {
        showNow();
    }
}

void PacedRepaint::showNow() {
    m_pending = false;
    m_lastShown.start();
    m_show();
}

} // namespace kelvra
