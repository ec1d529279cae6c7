// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/globals.h"

#include <array>
#include <cstdint>

namespace kelvra {

inline constexpr std::uint32_t kVarZoom = 54;
// The trend's fixed scales: half spans around the setpoint (%) and tap 0 (taps); 0 = automatic.
inline constexpr std::uint32_t kVarTrendVoltageSpan = 60;
inline constexpr std::uint32_t kVarTrendTapSpan = 61;
// 1 while the zoom is the one that fits the screen: the level is chosen anew for the screen at
// the next start; choosing a level by hand ends it.
inline constexpr std::uint32_t kVarFitToScreen = 55;

// The zoom levels of the desktop's surface, in %: 100 for the desk, 150 and 200 for a room
// watching through a projector.
inline constexpr std::array<int, 3> kZoomLevels{100, 150, 200};
// The level nearest to percent (the lower one of two equally near).
int NearestZoomLevel(int percent);
// The level steps away from percent's nearest level, held at the smallest and the largest.
int StepZoomLevel(int percent, int steps);
// The largest level at which a window that needs needed100 pixels at 100 % (a size that grows
// in proportion to the level) fits into the available pixels; the smallest level when none
// does.
int FittingZoomLevel(int availableWidth, int availableHeight, int neededWidth100,
                     int neededHeight100);

// Fixed ranges a class can keep through a lesson, as half spans around the setpoint (voltage,
// %) and around tap 0 (taps). 0 stands for the automatic range.
inline constexpr std::array<int, 6> kTrendVoltageSpans{0, 1, 2, 5, 10, 15};
inline constexpr std::array<int, 4> kTrendTapSpans{0, 5, 10, 20};
// The listed span nearest to a value read from the settings (the smaller of two equally near).
int NearestTrendVoltageSpan(int halfSpan);
int NearestTrendTapSpan(int halfSpan);

// The desktop's own settings in KELVRA.INI, in clInits' section "Internals" beside its keys:
// they are not part of clInits, so that its keys are read and written exactly as always. A
// settings file of an earlier version lacks them; reading keeps the defaults then, without a
// message. A faulty value is reported like one of clInits' and replaced by the default.
class DesktopSettings final : public TableBackedSet<std::int32_t, 4> {
public:
    DesktopSettings();

    int ReadVar(MessageOwner owner, std::uint32_t id, const std::string& path) override;

    // The zoom as one of kZoomLevels, whatever the file held.
    int zoom();
    // The trend's spans as listed in kTrendVoltageSpans and kTrendTapSpans, whatever the file held.
    int trendVoltageSpan();
    int trendTapSpan();
    bool fitToScreen();

protected:
    void reportUnknownId(Operation operation) override;
};

// The single program-wide instance.
DesktopSettings& Desktop();

} // namespace kelvra
