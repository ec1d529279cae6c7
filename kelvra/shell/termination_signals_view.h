// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kelvra {

// Turns SIGTERM and SIGHUP (a logout, a shutdown, `kill`) into a call in the event loop, so that
// Kelvra ends as File > Exit ends it: the recording finished, the settings written. The handler
// only writes a byte into a socket pair; a notifier reads it in the loop. While the object lives
// it owns both signals; the default actions come back when it goes.
class TerminationSignals final : public QObject {
public:
    TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the signals are caught: false when the socket pair could not be made.
    bool active() const { return m_notifier != nullptr; }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kelvra
