// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/plant_sample.h"
#include "kelvra/engine/subscription.h"
#include "kelvra/network/event_kernel.h"
#include "kelvra/scenario/action.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvra {
class Simulation;
} // namespace kelvra

namespace kelvra::scenario {

// Plays a timeline on a simulation, whatever drives its clock: a one-shot timer of the event
// kernel falls due at each action's time, so the desktop in real time and kelvra-sim on its
// virtual clock carry out the same actions at the same instants. Actions at one instant are
// carried out before the other timers due then, each followed by the commands it posted, as
// the actions of --at are.
class TimelinePlayer final : public TimerTarget {
public:
    static constexpr int kTimerId = 1;
    // Below the 800 ms tick's, so that an action goes first at its instant.
    static constexpr int kTimerPriority = 0;
    // Carries out one action (its session knows how).
    using Perform = std::function<void(const Action&)>;

    TimelinePlayer(Simulation& simulation, Perform perform);
    ~TimelinePlayer() override;
    TimelinePlayer(const TimelinePlayer&) = delete;
    TimelinePlayer& operator=(const TimelinePlayer&) = delete;

    // Starts the timeline now (replacing one that is running); times count from now.
    void start(std::vector<Action> actions);
    void stop();
    bool running() const { return m_next < m_actions.size(); }
    std::size_t remaining() const { return m_actions.size() - m_next; }
    // When the timeline playing (or played last) started.
    EventKernel::Ms startedAt() const { return m_start; }

    void timer(int id) override;

private:
    void arm();

    Simulation& m_simulation;
    Perform m_perform;
    std::vector<Action> m_actions;
    std::size_t m_next = 0;
    EventKernel::Ms m_start = 0;
};

// Writes down what the user does on a running simulation as timeline lines: the load and the
// line as the panels hold them, the nominal voltage, units added and removed, manual and
// automatic operation, the taps raised and lowered by hand, and every value the transformer and
// regulator dialogs changed. It looks after every instant and changes nothing. Times count
// from the last restart, in tenths of a second: what a trainer can repeat, not the millisecond
// the hand happened to hit.
class TimelineRecorder {
public:
    explicit TimelineRecorder(Simulation& simulation);
    ~TimelineRecorder();
    TimelineRecorder(const TimelineRecorder&) = delete;
    TimelineRecorder& operator=(const TimelineRecorder&) = delete;

    // Forgets what was written down; times count from the present instant on.
    void restart();
    // Takes what the simulation shows now as seen, without writing it down: what a timeline
    // being played did is the timeline's, and playing the recording again would do it twice.
    void absorb();
    EventKernel::Ms startedAt() const { return m_start; }
    const std::vector<std::string>& lines() const { return m_lines; }

    void observe(EventKernel::Ms at);

    // A time after the restart as a timeline writes it: seconds to a tenth.
    static std::string timeText(EventKernel::Ms sinceStart);

private:
    // The values of one unit's transformer and regulator sets, in the order of their tables.
    struct UnitSettings {
        std::vector<double> trafo;
        std::vector<double> regulator;
    };
    // Compares every unit's settings with those seen, writes down what changed (unless only
    // absorbing) and takes them as seen; in place, and only when the plant's status was read
    // anew (a changed setting changes the model's generation).
    void compareSettings(EventKernel::Ms at, bool write);
    void add(EventKernel::Ms at, const std::string& action);

    Simulation& m_simulation;
    PlantWatch m_watch;
    InstantSubscription m_subscription;
    EventKernel::Ms m_start = 0;
    std::uint64_t m_settingsSerial = 0;
    std::array<UnitSettings, 10> m_settings{};
    std::vector<std::string> m_lines;
};

} // namespace kelvra::scenario
