// SPDX-License-Identifier: MIT
#include "kelvra/params/desktop_settings.h"

#include <algorithm>
#include <cstdlib>

namespace kelvra {

namespace {

constexpr VarDef kDesktopTable[] = {
    {kVarZoom, 100, 100, 200, 0, kNoNameText, "Zoom"},
};

std::size_t nearestIndex(int percent) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < kZoomLevels.size(); ++i) {
        if (std::abs(kZoomLevels[i] - percent) < std::abs(kZoomLevels[best] - percent)) {
            best = i;
        }
    }
    return best;
}

} // namespace

int NearestZoomLevel(int percent) {
    return kZoomLevels[nearestIndex(percent)];
}

int StepZoomLevel(int percent, int steps) {
    const auto last = static_cast<long>(kZoomLevels.size()) - 1;
    const long index = std::clamp(static_cast<long>(nearestIndex(percent)) + steps, 0L, last);
    return kZoomLevels[static_cast<std::size_t>(index)];
}

DesktopSettings::DesktopSettings()
    : TableBackedSet(kDesktopTable, ParameterFile::Settings, "Internals") {}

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

void DesktopSettings::reportUnknownId(Operation operation) {
    // Only the program itself asks for an id, so the caption names the class alone.
    showInternalError("DesktopSettings:", operation == Operation::CheckVar ? "ValID not defined"
                                                                           : "NameID not defined");
}

DesktopSettings& Desktop() {
    static DesktopSettings instance;
    return instance;
}

} // namespace kelvra
