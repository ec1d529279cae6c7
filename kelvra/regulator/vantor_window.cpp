// SPDX-License-Identifier: MIT
#include "kelvra/regulator/vantor_window.h"

#include <string>

namespace kelvra {

// A function-local static, so every VantorWindowModel reads and writes the same flag; it starts
// false, startCommandTimer sets it and the command timer's expiry clears it.
bool& CommandPause() {
    static bool pause = false;
    return pause;
}

VantorWindowModel::VantorWindowModel(int index, EventKernel& kernel, EventKernel::Ms firstTickDelay)
    : m_index(index), m_kernel(kernel), m_vantor(std::make_unique<clVantor>(index, this)) {
    // The index is cast and used without a check, so it must lie in 0..9, the table's size; the
    // slot holds a raw pointer that the destructor sets back to null.
    VantorTable()[static_cast<std::size_t>(index)] = m_vantor.get();
    // A repeating 1000 ms tick whose priority is offset by the index, so each unit has its own;
    // its first expiry comes after firstTickDelay.
    m_kernel.setTimer(*this, tickTimerId(), 1000, true, TimerPriority::RegulatorTick + index,
                      firstTickDelay);
}

VantorWindowModel::~VantorWindowModel() {
    if (m_manualDialogOpen && m_host.closeManual) {
        m_host.closeManual(m_index);
    }
    m_manualDialogOpen = false;
    if (commandTimerRunning()) {
        // The expiry of this timer would have ended the pause; without it no regulator would
        // ever step again.
        CommandPause() = false;
    }
    // Both timers are killed and undelivered posts forgotten before the table slot is cleared, so
    // nothing reaches this model or its clVantor once it is gone.
    m_kernel.killTimer(*this, commandTimerId());
    m_kernel.killTimer(*this, tickTimerId());
    m_kernel.forgetPosted(*this);
    VantorTable()[static_cast<std::size_t>(m_index)] = nullptr;
}

bool VantorWindowModel::commandTimerRunning() const {
    return m_kernel.hasTimer(*this, commandTimerId());
}

void VantorWindowModel::startCommandTimer() {
    m_kernel.setTimer(*this, commandTimerId(), 1000, false,
                      TimerPriority::RegulatorCommand + m_index);
    // Because the flag is shared, a raise on one unit stops the ticks of all ten units until this
    // one-shot timer expires about a second later.
    CommandPause() = true;
}

void VantorWindowModel::timer(int id) {
    if (id == commandTimerId()) {
        // The one-shot timer is still killed explicitly after its step, so commandTimerRunning
        // turns false before the pause is lifted.
        m_vantor->StepAfterCommand();
        requestRepaint();
        m_kernel.killTimer(*this, commandTimerId());
        CommandPause() = false;
    } else if (id == tickTimerId()) {
        // A tick during any unit's command pause skips Cycle, but it still reaches the repaint
        // below.
        if (!CommandPause()) {
            m_vantor->Cycle();
            requestRepaint();
        }
    }
    requestRepaint(); // every timer message repaints once more
}

int VantorWindowModel::readFrom(const std::string& path) {
    // Returns the clVantor's result unchanged; 0 means success.
    return m_vantor->ReadAll(this, path);
}

int VantorWindowModel::writeTo(const std::string& path) {
    return m_vantor->WriteAll(this, path);
}

int VantorWindowModel::command(int code) {
    // Every code returns 0, unknown ones included; Raise and MasterRaise (and Lower and
    // MasterLower) share one path.
    switch (code) {
    case Cmd::Setup:
        if (m_host.openSetup) {
            m_host.openSetup(m_index);
        }
        requestRepaint(Repaint::WithErase);
        return 0;
    case Cmd::CurrentTransformer:
        if (m_host.openCurrentTransformer) {
            m_host.openCurrentTransformer(m_index);
        }
        return 0;
    case Cmd::Raise:
    case Cmd::MasterRaise:
        m_vantor->Raise();
        requestRepaint();
        startCommandTimer();
        return 0;
    case Cmd::Lower:
    case Cmd::MasterLower:
        m_vantor->Lower();
        requestRepaint();
        startCommandTimer();
        return 0;
    case Cmd::Manual:
        // A second Manual while the dialog is open neither calls SetManual again nor opens another
        // dialog.
        if (!m_manualDialogOpen) {
            m_vantor->SetManual();
            requestRepaint(Repaint::WithErase);
            m_manualDialogOpen = true;
            if (m_host.openManual) {
                m_host.openManual(m_index);
            }
        }
        return 0;
    case Cmd::Auto:
        // Auto always calls SetAuto and repaints, even when the unit was not in manual mode.
        if (m_manualDialogOpen && m_host.closeManual) {
            m_host.closeManual(m_index);
        }
        m_manualDialogOpen = false;
        m_vantor->SetAuto();
        requestRepaint(Repaint::WithErase);
        return 0;
    case Cmd::BecomeSlave:
        m_vantor->SetSlave();
        requestRepaint();
        return 0;
    case Cmd::BecomeNone:
        m_vantor->SetNone();
        requestRepaint();
        return 0;
    case Cmd::BecomeMaster:
        m_vantor->SetMaster();
        requestRepaint();
        return 0;
    case CMD_REFRESH:
        requestRepaint();
        return 0;
    case CMD_REINIT:
        m_vantor->LoadNominalVoltage();
        return 0;
    default:
        return 0;
    }
}

} // namespace kelvra
