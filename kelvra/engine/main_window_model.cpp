// SPDX-License-Identifier: MIT
#include "kelvra/engine/main_window_model.h"

#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/model_generation.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"

#include <algorithm>

namespace kelvra {

MainWindowModel::MainWindowModel(EventKernel& kernel) : m_kernel(kernel) {
    build();
}

void MainWindowModel::tearDown() {
    m_kernel.killTimer(*this, kTickTimerId);
    m_kernel.forgetPosted(*this);
    for (int i = 9; i >= 0; --i) {
        destroyUnitWindows(i);
    }
}

void MainWindowModel::restart(const std::function<void()>& betweenDownAndUp) {
    tearDown();
    m_tickCount = 0;
    if (betweenDownAndUp) {
        betweenDownAndUp();
    }
    build();
    requestRepaint();
}

void MainWindowModel::build() {
    m_kernel.setTimer(*this, kTickTimerId, kTickPeriod, true, TimerPriority::MainTick);
    Globals().SetVar(kVarVersion, 204);
    const int units = unitCount();
    for (int i = 0; i < units; ++i) {
        m_trafos[slot(i)] = std::make_unique<TrafoWindowModel>(i);
    }
    // The regulators' first steps are staggered by 300 ms, as if created one after another.
    for (int i = 0; i < units; ++i) {
        m_vantors[slot(i)] =
            std::make_unique<VantorWindowModel>(i, m_kernel, 1000 + kRegulatorStagger * i);
    }
    for (int i = 0; i < units; ++i) {
        m_displays[slot(i)] = std::make_unique<DisplayWindowModel>(i);
    }
    // The network displays' views stay; only a first build creates them.
    if (!m_networkDisplays[0]) {
        m_networkDisplays[0] = std::make_unique<DisplayWindowModel>(10);
        m_networkDisplays[2] = std::make_unique<DisplayWindowModel>(12);
        m_networkDisplays[1] = std::make_unique<DisplayWindowModel>(11);
    }
    if (m_supervisor) {
        m_supervisor->restart();
    } else {
        m_supervisor = std::make_unique<SuperVisorWindowModel>(m_kernel);
    }
    if (m_hooks.unitCreated) {
        for (int i = 0; i < units; ++i) {
            m_hooks.unitCreated(i);
        }
    }
}

MainWindowModel::~MainWindowModel() {
    m_kernel.killTimer(*this, kTickTimerId);
    m_kernel.forgetPosted(*this);
    m_supervisor.reset();
    for (int i = 9; i >= 0; --i) {
        destroyUnitWindows(i);
    }
}

int MainWindowModel::unitCount() const {
    return std::clamp(Globals().trafoCount(), 0, 10);
}

int MainWindowModel::contentHeightDlu() const {
    return 190 + 50 * std::max(0, unitCount() - 3);
}

void MainWindowModel::timer(int id) {
    if (id != kTickTimerId) {
        return;
    }
    ++m_tickCount;
    const int units = unitCount();
    for (int i = 0; i < units; ++i) {
        if (auto* trafo = m_trafos[slot(i)].get()) {
            trafo->timer(kTickTimerId);
            trafo->command(CMD_REFRESH);
        }
    }
    NetworkSolve();
    for (int i = 0; i < units; ++i) {
        if (auto* trafo = m_trafos[slot(i)].get()) {
            trafo->command(CMD_EXPORT);
        }
    }
    // A display shows a result of the network and repaints when it changed: while the results,
    // the units and the model are those of the last round, every display would read the same
    // value again and repaint nothing.
    const DisplayRound round{NetworkResultGeneration(), ModelGeneration(), units};
    if (round == m_displayRound) {
        return;
    }
    m_displayRound = round;
    for (int i = 0; i < units; ++i) {
        if (auto* display = m_displays[slot(i)].get()) {
            display->timer(kTickTimerId);
        }
    }
    for (auto& display : m_networkDisplays) {
        display->timer(kTickTimerId);
    }
}

int MainWindowModel::command(int code) {
    switch (code) {
    case MenuCmd::AddUnit:
        addUnit();
        return 0;
    case MenuCmd::RemoveUnit:
        removeUnit();
        return 0;
    default:
        return 0;
    }
}

void MainWindowModel::createUnitWindows(int index, EventKernel::Ms firstRegulatorTick) {
    m_trafos[slot(index)] = std::make_unique<TrafoWindowModel>(index);
    m_vantors[slot(index)] =
        std::make_unique<VantorWindowModel>(index, m_kernel, firstRegulatorTick);
    m_displays[slot(index)] = std::make_unique<DisplayWindowModel>(index);
    if (m_hooks.unitCreated) {
        m_hooks.unitCreated(index);
    }
}

void MainWindowModel::destroyUnitWindows(int index) {
    if (!m_trafos[slot(index)] && !m_vantors[slot(index)] && !m_displays[slot(index)]) {
        return;
    }
    if (m_hooks.unitDestroying) {
        m_hooks.unitDestroying(index);
    }
    m_displays[slot(index)].reset();
    m_vantors[slot(index)].reset();
    m_trafos[slot(index)].reset();
}

void MainWindowModel::broadcastToTrafos(int code) {
    for (auto& trafo : m_trafos) {
        if (trafo) {
            trafo->command(code);
        }
    }
}

void MainWindowModel::addUnit() {
    const int units = Globals().trafoCount();
    if (units > 9) {
        ShowWarning(this, GetString(1012, 2));
        return;
    }
    Globals().SetVar(kVarTrafoAnz, units + 1);
    createUnitWindows(units, 1000);
    broadcastToTrafos(CMD_TRAFO_RESET);
    requestRepaint();
}

void MainWindowModel::removeUnit() {
    const int units = Globals().trafoCount();
    if (units <= 1) {
        return;
    }
    destroyUnitWindows(units - 1);
    Globals().SetVar(kVarTrafoAnz, units - 1);
    broadcastToTrafos(CMD_TRAFO_RESET);
    requestRepaint();
}

bool MainWindowModel::open(const std::string& path) {
    // Every set below reads this one copy of the file.
    const ParameterFileReader file(path, ParameterFile::Configuration);
    return open(file);
}

bool MainWindowModel::open(const ParameterFileReader& file) {
    const std::string& path = file.path();
    // A file that cannot be read would read as one without any key: a box for every key, and
    // some units reset to defaults while others keep their values. One box says why instead.
    if (!file.readableWhole(this)) {
        return false;
    }
    const int oldCount = Globals().trafoCount();
    Globals().ReadAll(this, path); // a failure here still lets the units be read
    double read = 0.0;
    Globals().GetVar(kVarTrafoAnz, read);
    const int newCount = std::clamp(TruncateToInt32(read), 1, 10);
    Globals().SetVar(kVarTrafoAnz, oldCount);
    for (int i = oldCount; i < newCount; ++i) {
        addUnit();
    }
    for (int i = newCount; i < oldCount; ++i) {
        removeUnit();
    }
    // A unit that cannot be read leaves the rest as they are.
    forEachUnit([&](VantorWindowModel& vantor, TrafoWindowModel& trafo) {
        if (vantor.readFrom(path) != 0 || trafo.readFrom(path) != 0) {
            return false;
        }
        vantor.command(CMD_REFRESH);
        return true;
    });
    const int units = unitCount();
    for (int i = 0; i < units; ++i) {
        if (m_vantors[slot(i)]) {
            m_vantors[slot(i)]->command(CMD_REINIT);
        }
        if (m_trafos[slot(i)]) {
            m_trafos[slot(i)]->command(CMD_REINIT);
        }
    }
    if (m_loadPanel != nullptr) {
        m_loadPanel->command(CMD_REINIT);
    }
    return true;
}

int MainWindowModel::save(const std::string& path,
                          const std::function<void(ParameterFileWriter&)>& extra) {
    // Every set writes into this one copy, which replaces the file once at the end: a Save cut
    // short leaves the old file, and a failing one says so once and leaves it as well. So every
    // unit is offered to the copy, whatever another one did.
    ParameterFileWriter file(path, ParameterFile::Configuration);
    writeSets(path);
    if (extra) {
        extra(file);
    }
    return file.commit(this);
}

void MainWindowModel::writeSets(const std::string& path) {
    Globals().WriteAll(this, path);
    forEachUnit([&](VantorWindowModel& vantor, TrafoWindowModel& trafo) {
        vantor.writeTo(path);
        trafo.writeTo(path);
        return true;
    });
}

void MainWindowModel::forEachUnit(
    const std::function<bool(VantorWindowModel&, TrafoWindowModel&)>& visit) {
    const int units = unitCount();
    for (int i = 0; i < units; ++i) {
        auto* vantor = m_vantors[slot(i)].get();
        auto* trafo = m_trafos[slot(i)].get();
        if (vantor == nullptr || trafo == nullptr || !visit(*vantor, *trafo)) {
            return;
        }
    }
}

void MainWindowModel::nominalVoltageChanged() {
    for (auto& vantor : m_vantors) {
        if (vantor) {
            vantor->command(CMD_REINIT);
        }
    }
    broadcastToTrafos(CMD_REINIT);
    if (m_loadPanel != nullptr) {
        m_loadPanel->command(CMD_REINIT);
    }
}

void MainWindowModel::regulatorsConfigured() {
    for (auto& vantor : m_vantors) {
        if (vantor) {
            vantor->command(CMD_REFRESH);
        }
    }
}

} // namespace kelvra
