// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace kelvra {

class Simulation;

// Keeps one instant observer of a simulation subscribed while it lives: its destruction (or
// reset) unsubscribes it, so that no owner can forget to. Move-only; it must not outlive the
// simulation it came from (Simulation::observeInstants).
class InstantSubscription {
public:
    InstantSubscription() = default;
    InstantSubscription(InstantSubscription&& other) noexcept
        : m_simulation(std::exchange(other.m_simulation, nullptr)), m_id(other.m_id) {}
    InstantSubscription& operator=(InstantSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_simulation = std::exchange(other.m_simulation, nullptr);
            m_id = other.m_id;
        }
        return *this;
    }
    InstantSubscription(const InstantSubscription&) = delete;
    InstantSubscription& operator=(const InstantSubscription&) = delete;
    ~InstantSubscription() { reset(); }

    // Unsubscribes now (nothing when already done).
    void reset();
    explicit operator bool() const { return m_simulation != nullptr; }

private:
    friend class Simulation;
    InstantSubscription(Simulation* simulation, int id) : m_simulation(simulation), m_id(id) {}
    Simulation* m_simulation = nullptr;
    int m_id = 0;
};

} // namespace kelvra
