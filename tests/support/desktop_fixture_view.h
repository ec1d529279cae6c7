// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/simulation.h"
#include "kelvra/network/net_panel.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kelvra::test {

// The action of the menu bar with this id, whichever menu holds it.
inline QAction* menuAction(QMainWindow& wnd, int id) {
    for (QAction* top : wnd.menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == id) {
                    return action;
                }
            }
        }
    }
    return nullptr;
}

// Runs the simulation with a heavy lagging load switched on at 10 s, so that the regulators
// command and move their taps.
inline void runWithLoadStep(Simulation& sim, EventKernel::Ms until) {
    sim.runUntil(9999);
    sim.deliverInstant(10000, [&sim] {
        sim.loadPanel().editField(NetPanel::Value1, "300");
        sim.loadPanel().editField(NetPanel::Value2, "-150");
        return true;
    });
    sim.runUntil(until);
}

} // namespace kelvra::test
