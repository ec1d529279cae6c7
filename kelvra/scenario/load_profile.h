// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/event_kernel.h"
#include "kelvra/scenario/action.h"
#include "platform/core/message_sink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra {
class Simulation;
} // namespace kelvra

namespace kelvra::scenario {

// How the values go from one row of a load profile to the next: they stay as the row set them
// until the next row, or they move in a straight line to the next row's.
enum class ProfileStep { Hold, Linear };

// One row of a load profile: when (ms after the profile started) and what it sets.
struct ProfileRow {
    std::int64_t timeMs = 0;
    int fileLine = 0;                     // where it stands in the file, counted from 1
    double iw = 0.0;                      // A
    double ib = 0.0;                      // A, negative for a lagging load
    double r = 0.0;                       // ohm, when the profile has the line columns
    double x = 0.0;                       // ohm
    double nominal = 0.0;                 // V, when the profile has the column U
    ProfileStep step = ProfileStep::Hold; // from this row to the next
};

// A day's load as a file gives it: rows in strictly rising time.
struct LoadProfile {
    std::string name; // the file's name without its folder
    bool hasLine = false;
    bool hasNominal = false;
    std::vector<ProfileRow> rows;
};

// Why a profile file was refused: the line (0 for the file as a whole), the reason as a text id
// of group 26, and the words the reason names (%1, %2).
struct ProfileError {
    int line = 0;
    std::uint32_t reason = 0;
    std::string first;
    std::string second;
};

// What a profile file may hold: enough for a day in seconds, small enough to read at once.
inline constexpr std::size_t kMaxProfileBytes = 4u << 20;
inline constexpr std::size_t kMaxProfileRows = 100000;

// Parses the text of a profile file; on failure returns false and says why in error.
bool ParseLoadProfile(std::string_view text, LoadProfile& profile, ProfileError& error);
// Reads and parses the file at path (a regular file of at most kMaxProfileBytes).
bool ReadLoadProfile(const std::string& path, LoadProfile& profile, ProfileError& error);
// The refusal in words of the current language: the file, the line and the reason.
std::string ProfileErrorText(const std::string& path, const ProfileError& error);
// Reads the profile at path; a refusal is shown as a stop box owned by owner.
bool LoadLoadProfile(const std::string& path, LoadProfile& profile, MessageOwner owner);

// The inputs a profile drives, each as its panel or dialog does.
enum class ProfileInput : std::size_t { Load, Line, Nominal };

// What a profile sets at a time after its start: nothing before its first row; after its last
// row, the last row's values.
struct ProfileValues {
    double iw = 0.0;
    double ib = 0.0;
    double r = 0.0;
    double x = 0.0;
    double nominal = 0.0;
};
std::optional<ProfileValues> ProfileValuesAt(const LoadProfile& profile, std::int64_t sinceStartMs);

// Plays a load profile on a simulation, whatever drives its clock: a one-shot timer of the event
// kernel falls due at each row's time and, while the values move in a straight line, every
// kGlideStepMs between. Each change is carried out as an action of the timeline (load=, line=,
// nominal=), so the profile drives exactly what the panels drive. A value typed by hand holds
// until the profile's next row: at the same instant as a row, the typed value wins.
class ProfilePlayer final : public TimerTarget {
public:
    static constexpr int kTimerId = 2;
    // As the timeline's: before the 800 ms tick at its instant, so that a tick sees the row.
    static constexpr int kTimerPriority = 0;
    // One step per tick period, on the grid of the profile's start: a profile started on a tick
    // (kelvra-sim's start) gives each CSV row a fresh value and adds no instant between.
    static constexpr EventKernel::Ms kGlideStepMs = 800;
    // Carries out one action; glide says it is a step between two rows, not a row.
    using Perform = std::function<void(const Action&, bool glide)>;

    ProfilePlayer(Simulation& simulation, Perform perform);
    ~ProfilePlayer() override;
    ProfilePlayer(const ProfilePlayer&) = delete;
    ProfilePlayer& operator=(const ProfilePlayer&) = delete;

    // Starts the profile now (replacing one that is playing); its times count from now.
    void start(LoadProfile profile);
    void stop();
    // A profile has been started and not stopped (it may have played its last row).
    bool active() const { return m_active; }
    const LoadProfile& profile() const { return m_profile; }
    EventKernel::Ms startedAt() const { return m_start; }
    // The row to be reached next; none when every row has been reached.
    const ProfileRow* nextRow() const;
    std::size_t rowsReached() const { return m_next; }
    bool overridden(ProfileInput input) const { return m_overridden[index(input)]; }

    // A value of input was typed by hand at the present instant.
    void typed(ProfileInput input);

    void timer(int id) override;

private:
    static std::size_t index(ProfileInput input) { return static_cast<std::size_t>(input); }
    void arm();
    void reachRow(const ProfileRow& row);
    void glide();
    void write(ProfileInput input, const ProfileValues& values, bool glide);
    // What the panels or the nominal voltage hold now for input.
    std::pair<double, double> current(ProfileInput input) const;

    Simulation& m_simulation;
    Perform m_perform;
    LoadProfile m_profile;
    bool m_active = false;
    std::size_t m_next = 0;
    EventKernel::Ms m_start = 0;
    std::array<bool, 3> m_overridden{};
    std::array<std::optional<EventKernel::Ms>, 3> m_typedAt{};
    // What the profile left in each input: a difference is a hand's.
    std::array<std::pair<double, double>, 3> m_written{};
};

// What the desktop's status line says of the profile playing, in the current language: its
// name and its next row (when, in simulated time, and the load it sets), or that its last row
// was reached, with a note while a typed load holds; empty when none plays.
std::string ProfileStatusText(const ProfilePlayer& player);

} // namespace kelvra::scenario
