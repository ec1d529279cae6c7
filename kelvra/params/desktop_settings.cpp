// SPDX-License-Identifier: MIT
#include "kelvra/params/desktop_settings.h"

#include <algorithm>
#include <cstdlib>

namespace kelvra {

namespace {

// m_values follows this row order: zoom() reads index 0, the voltage span 1, the tap span 2, and
// fit-to-screen 3.
constexpr VarDef kDesktopTable[] = {
    {kVarZoom, 100, 100, 200, 0, kNoNameText, "Zoom"},
    {kVarTrendVoltageSpan, 0, 0, 15, 0, kNoNameText, "TrendVoltageSpan"},
    {kVarTrendTapSpan, 0, 0, 20, 0, kNoNameText, "TrendTapSpan"},
    {kVarFitToScreen, 0, 0, 1, 0, kNoNameText, "FitToScreen"},
};

// The strict comparison keeps the earlier, lower level on a tie: 125 is 25 from both 100 and 150
// and gives 100.
std::size_t nearestIndex(int percent) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < kZoomLevels.size(); ++i) {
        if (std::abs(kZoomLevels[i] - percent) < std::abs(kZoomLevels[best] - percent)) {
            best = i;
        }
    }
    return best;
}

// The voltage spans turn 3 into 2; the tap spans turn 15, a tie between 10 and 20, into 10.
template <std::size_t N> int nearestOf(const std::array<int, N>& spans, int value) {
    int best = spans[0];
    for (int span : spans) {
        if (std::abs(span - value) < std::abs(best - value)) {
            best = span;
        }
    }
    return best;
}

} // namespace

int NearestTrendVoltageSpan(int halfSpan) {
    return nearestOf(kTrendVoltageSpans, halfSpan);
}

int NearestTrendTapSpan(int halfSpan) {
    return nearestOf(kTrendTapSpans, halfSpan);
}

int NearestZoomLevel(int percent) {
    return kZoomLevels[nearestIndex(percent)];
}

// The step moves from the nearest level and is then held at the ends: 150 + 1 gives 200, and 200 +
// 1 stays 200.
int StepZoomLevel(int percent, int steps) {
    const auto last = static_cast<long>(kZoomLevels.size()) - 1;
    const long index = std::clamp(static_cast<long>(nearestIndex(percent)) + steps, 0L, last);
    return kZoomLevels[static_cast<std::size_t>(index)];
}

// Comparing needed × level with 100 × available avoids division, and long long avoids overflow.
// Levels ascend, so the last fit is the largest. For 1600×900 available and 1000×600 needed, 150
// fits (1500, 900) but 200 does not, so the result is 150.
int FittingZoomLevel(int availableWidth, int availableHeight, int neededWidth100,
                     int neededHeight100) {
    int best = kZoomLevels.front();
    for (int level : kZoomLevels) {
        const long long width = static_cast<long long>(neededWidth100) * level;
        const long long height = static_cast<long long>(neededHeight100) * level;
        if (width <= 100LL * availableWidth && height <= 100LL * availableHeight) {
            best = level;
        }
    }
    return best;
}

DesktopSettings::DesktopSettings()
    : TableBackedSet(kDesktopTable, ParameterFile::Settings, "Internals") {}

// A missing key returns 0 without reading, so the default stays. An id without a key name goes to
// the base reader.
int DesktopSettings::ReadVar(MessageOwner owner, std::uint32_t id, const std::string& path) {
    const char* key = GetIniName(id);
    if (key != nullptr && !hasKey(path, key)) {
        return 0;
    }
    return ParameterSet::ReadVar(owner, id, path);
}

int DesktopSettings::zoom() {
    return NearestZoomLevel(m_values[0]);
}

int DesktopSettings::trendVoltageSpan() {
    return NearestTrendVoltageSpan(m_values[1]);
}

int DesktopSettings::trendTapSpan() {
    return NearestTrendTapSpan(m_values[2]);
}

bool DesktopSettings::fitToScreen() {
    return m_values[3] != 0;
}

void DesktopSettings::reportUnknownId(Operation operation) {
    // Only the program itself asks for an id, so the caption names the class alone.
    showInternalError("DesktopSettings:", operation == Operation::CheckVar ? "ValID not defined"
                                                                           : "NameID not defined");
}

// Constructed on the first call.
DesktopSettings& Desktop() {
    static DesktopSettings instance;
    return instance;
}

} // namespace kelvra
