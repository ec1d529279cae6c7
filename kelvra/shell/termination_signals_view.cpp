// SPDX-License-Identifier: MIT
#include "kelvra/shell/termination_signals_view.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace kelvra {

namespace {

// The signals that the constructor catches and the destructor gives back to their default actions.
constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Both ends of the pair, for the handler; -1 while no object owns the signals.
int g_write = -1;
// These are globals because the handler cannot reach an object. g_write at 0 or above marks the
// pair as taken, so only one object owns the signals at a time.
int g_read = -1;

// The signal number goes out as a single byte. The write end is non-blocking, so a full socket
// cannot stall the handler. errno is restored for the code that the signal interrupted.
extern "C" void onTerminationSignal(int signal) {
    // Only async-signal-safe calls here. A full socket already holds a wake-up: losing this
    // byte loses nothing.
    const int saved = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_write, &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    int pair[2];
    // When another object already owns the pair, or socketpair fails, m_notifier stays null and
    // active() is false.
    if (g_write >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) {
        return;
    }
    // The ends are stored before the handler is installed, so the handler never writes to -1.
    g_write = pair[0];
    g_read = pair[1];
    m_notifier = new QSocketNotifier(g_read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readSignals(); });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes the event loop's interrupted system calls resume rather than fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

// An inactive object returns here, so it never closes the pair that another object owns.
TerminationSignals::~TerminationSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    // The defaults come back before the sockets close, so no handler writes into a closed
    // descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_read);
    ::close(g_write);
    g_read = -1;
    g_write = -1;
}

void TerminationSignals::readSignals() {
    char numbers[16];
    ssize_t got = 0;
    // The read end is non-blocking: the loop drains every queued byte and stops when read returns
    // -1 on an empty socket, taking 16 bytes at a time.
    while ((got = ::read(g_read, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (m_onSignal) {
                // Each byte becomes one call, with the char widened back to the signal number.
                m_onSignal(numbers[i]);
            }
        }
    }
}

} // namespace kelvra
