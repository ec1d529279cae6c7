// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/plant_sample.h"
#include "kelvra/engine/quality_figures.h"
#include "kelvra/engine/subscription.h"
#include "kelvra/network/event_kernel.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kelvra {

class Simulation;

// What one unit looked like at one tick.
struct UnitSample {
    double voltage = 0.0;           // measured voltage, % (V of the 100 V secondary)
    double voltagePercentage = 0.0; // the transformer's voltage percentage at its tap, %
    double current = 0.0;           // secondary current magnitude, A
    double primaryCurrent = 0.0;    // |IT|, primary A, as the unit's display shows it
    double phase = 0.0;             // its angle against the voltage, rad
    double share = 0.0;             // parallel correction of the last step, bands
    float setpoint = 0.0f;          // %
    float band = 0.0f;              // permissible deviation, % of the setpoint
    std::int16_t tap = 0;           // tap position
    std::int8_t present = 0;
    std::int8_t state = 0;    // display state
    std::int16_t program = 0; // parallel program (131 for the capacitive d I state)
    std::int8_t automatic = 0;

    double activeCurrent() const;
    double reactiveCurrent() const;
};

// What the whole simulation looked like at one tick.
struct TickSample {
    EventKernel::Ms at = 0;
    double busbar = 0.0;      // |UNETZ|, V
    double load = 0.0;        // |UV|, the load's voltage, V
    double lineCurrent = 0.0; // |IV|, the load's current, primary A
    std::int16_t supervisorState = 0;
    std::int16_t supervisorCode = 0;
    std::int8_t units = 0;
    std::array<UnitSample, 10> unit{};
};

// One entry of the event log. Values a and b depend on the kind (see RecorderEventName).
struct RecorderEvent {
    enum class Kind : std::uint8_t {
        Raise,       // a raise command; a = display state
        Lower,       // a lower command; a = display state
        Tap,         // a = old, b = new tap position
        Manual,      // the unit switched to manual
        Automatic,   // the unit switched to automatic
        Program,     // a = old, b = new parallel program
        Supervisor,  // a = new state, b = new code
        Load,        // a = Iw, b = Ib (A)
        Line,        // a = R, b = X (ohm)
        Nominal,     // a = old, b = new nominal voltage (V)
        UnitAdded,   // unit = the new unit; a = TrafoAnz
        UnitRemoved, // unit = the removed unit; a = TrafoAnz
        Opened,      // text = the file
        Saved,       // text = the file
        FileTap,     // a = old, b = new tap position, set by the file just opened
        EndPosition  // a command refused at an end position; a = tap, b = +1 raise, -1 lower
    };
    EventKernel::Ms at = 0;
    Kind kind = Kind::Raise;
    int unit = -1; // -1: not about one unit
    double a = 0.0;
    double b = 0.0;
    std::string text;
    // A supervisor verdict about one regulator (codes 1 and 4) names it: the unit and its
    // parallel program when the verdict changed.
    int verdictUnit = 0;
    int verdictProgram = 0;
};

// The word written for a kind in the events CSV.
const char* RecorderEventName(RecorderEvent::Kind kind);

struct UnitCounters {
    long raises = 0;
    long lowers = 0;
    long tapOperations = 0;
    EventKernel::Ms outsideBandMs = 0;
    long blocked = 0; // commands refused at an end position
};

// Watches a simulation without taking part in it: after every instant it compares what the
// models show with what they showed before and logs the differences as events, and at every
// tick it keeps a sample in a ring of fixed capacity. It reads the models' accessors only, so
// nothing it does can change what the simulation computes.
class Recorder {
public:
    // Two hours of 800 ms ticks.
    static constexpr std::size_t kDefaultCapacity = 9000;
    // The log keeps the newest entries only, so that a desktop left running for weeks does not
    // grow without bound: some days of a busy plant. The counters count on regardless.
    static constexpr std::size_t kDefaultMaxEvents = 100000;

    // What a recorder keeps besides its log and counters: the samples of the trend and the
    // voltage-quality figures, each worked on at every tick. A caller that reads neither
    // (kelvra-sim writing only the log) leaves them out; without samples the ring stays
    // empty, without quality the figures stay those of no time.
    enum Keep : unsigned { kKeepLog = 0, kKeepSamples = 1, kKeepQuality = 2, kKeepAll = 3 };

    explicit Recorder(Simulation& simulation, std::size_t capacity = kDefaultCapacity,
                      std::size_t maxEvents = kDefaultMaxEvents, unsigned keep = kKeepAll);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The caller's part, for what the models do not show afterwards (files opened or saved).
    void note(RecorderEvent::Kind kind, const std::string& text);
    // Opening a file sets every unit's tap, mode and program at once: what changes between
    // these two calls is the file's doing, not the plant's. It is logged after the file's
    // name (when it was read), a tap as FileTap, and counted nowhere: neither as a tap
    // operation nor as a command.
    void beginOpening();
    void endOpening(const std::string& file, bool read);
    // A load profile's step between two of its rows moves the load, the line or the nominal
    // voltage a little at every tick: what changes of those between these two calls is taken
    // as seen without an entry, so that the log names each row reached, not every step.
    void beginGlide();
    void endGlide();

    // Called after every instant (the recorder registers itself for this).
    void observe(EventKernel::Ms at, bool tickRan);
    // Takes one sample now, as far as it keeps samples or quality; observe() calls it at every
    // tick.
    void sample(EventKernel::Ms at);

    std::size_t capacity() const { return m_ring.size(); }
    std::size_t size() const { return m_count; }
    // Sample i, 0 = the oldest kept.
    const TickSample& at(std::size_t i) const;
    const TickSample& latest() const { return at(m_count - 1); }

    // The newest entries of the log, oldest first.
    const std::deque<RecorderEvent>& events() const { return m_events; }
    // How many entries were logged since the last reset, those dropped for age included: the
    // entry events()[i] is the (loggedTotal() - events().size() + i)-th.
    std::size_t loggedTotal() const { return m_dropped + m_events.size(); }
    std::size_t maxEvents() const { return m_maxEvents; }
    // How many of the oldest entries were dropped to keep the cap, since the last reset, and
    // the time of the newest of them.
    std::size_t dropped() const { return m_dropped; }
    EventKernel::Ms droppedUntil() const { return m_droppedUntil; }
    const UnitCounters& counters(int unit) const {
        return m_counters[static_cast<std::size_t>(unit)];
    }

    // The voltage-quality figures since the last reset, from the same samples and tap moves.
    const QualityAccumulator& quality() const { return m_quality; }

    // Clears the counters, the log and the quality figures, nothing else: the samples of the
    // trend are kept, and counting goes on from what the last instant showed.
    void resetCounters();
    void clearSamples();
    // As a new recorder starts: no counts, no log, no samples, and what the models show now as
    // the starting point.
    void restart();

    // The counters per unit, then the event log, as CSV. The column of blocked commands is
    // there only once a unit has had one, so a run that never reaches an end position writes
    // what it always wrote. When entries were dropped, the log
    // starts with a row "dropped" that says how many (a) and until when (t_ms). The last column
    // of the log says each row in words, in the current language.
    std::string eventsCsv() const;

private:
    void log(EventKernel::Ms at, RecorderEvent::Kind kind, int unit, double a = 0.0,
             double b = 0.0);
    // Runs after every instant; nearly always it finds nothing, and that part stays inline.
    void compare(EventKernel::Ms at) {
        const PlantChanges& changed = m_watch.look(at);
        if (m_watch.wasOutside() != 0) {
            countOutside(at);
        }
        if (m_watch.changed()) {
            logChanges(at, changed);
        }
    }
    [[gnu::noinline]] void countOutside(EventKernel::Ms at);
    // The rare part of compare(): what the look found, into the log and the counters.
    [[gnu::noinline]] void logChanges(EventKernel::Ms at, const PlantChanges& changed);
    unsigned m_keep = kKeepAll;
    bool m_opening = false;
    bool m_gliding = false;

    Simulation& m_simulation;
    PlantWatch m_watch;
    InstantSubscription m_subscription;
    std::vector<TickSample> m_ring;
    std::size_t m_head = 0; // where the next sample goes
    std::size_t m_count = 0;
    std::deque<RecorderEvent> m_events;
    std::size_t m_maxEvents;
    std::size_t m_dropped = 0; // entries dropped from the front since the last reset
    EventKernel::Ms m_droppedUntil = 0;
    std::array<UnitCounters, 10> m_counters{};
    QualityAccumulator m_quality;
};

} // namespace kelvra
