// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/globals.h"

#include <array>
#include <cstdint>

namespace kelvra {

inline constexpr std::uint32_t kVarZoom = 54;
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

// The desktop's own settings in KELVRA.INI, in clInits' section "Internals" beside its keys:
// they are not part of clInits, so that its keys are read and written exactly as always. A
// settings file of an earlier version lacks them; reading keeps the defaults then, without a
// message. A faulty value is reported like one of clInits' and replaced by the default.
class DesktopSettings final : public TableBackedSet<std::int32_t, 2> {
public:
    DesktopSettings();

    int ReadVar(MessageOwner owner, std::uint32_t id, const std::string& path) override;

    // The zoom as one of kZoomLevels, whatever the file held.
    int zoom();
    bool fitToScreen();

protected:
    void reportUnknownId(Operation operation) override;
};

// The single program-wide instance.
DesktopSettings& Desktop();

} // namespace kelvra
