// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "kelvra/network/window_model.h"
#include "kelvra/regulator/vantor.h"

#include <array>
#include <functional>
#include <memory>

namespace kelvra {

// The program-wide table through which the supervisor, the dialogs and other regulators reach
// the regulators.
inline std::array<clVantor*, 10> g_vantorTable{};
inline std::array<clVantor*, 10>& VantorTable() {
    return g_vantorTable;
}

// Set by a raise or lower command and cleared by the first command timer to expire: while it
// is set, no regulator runs its own one-second step.
bool& CommandPause();

// What a regulator window does apart from painting: it owns the unit's clVantor, runs its
// one-second step and its command timer, and carries out the commands of the panel menu, the
// manual dialog, the other regulators and the main window.
class VantorWindowModel final : public WindowModel {
public:
    // The dialogs and the manual dialog are views; the model asks its host to open or close
    // them. Without a host (kelvra-sim) only the state changes.
    struct DialogHost {
        std::function<void(int index)> openSetup;              // command 100
        std::function<void(int index)> openCurrentTransformer; // command 102
        std::function<void(int index)> openManual;             // command 203
        std::function<void(int index)> closeManual;            // command 204, destruction
    };

    // Starts the one-second timer; its first expiry is firstTickDelay from now.
    VantorWindowModel(int index, EventKernel& kernel, EventKernel::Ms firstTickDelay = 1000);
    ~VantorWindowModel() override;

    int command(int code) override;
    // Reads or writes the unit's own set from or to a configuration file (0: success).
    int readFrom(const std::string& path);
    int writeTo(const std::string& path);
    void timer(int id) override;

    void setDialogHost(DialogHost host) { m_host = std::move(host); }
    bool manualDialogOpen() const { return m_manualDialogOpen; }
    bool commandTimerRunning() const;

    clVantor& vantor() { return *m_vantor; }
    const clVantor& vantor() const { return *m_vantor; }
    int index() const { return m_index; }

    int tickTimerId() const { return m_index + 10; }
    int commandTimerId() const { return m_index + 30; }

private:
    void startCommandTimer();

    int m_index;
    EventKernel& m_kernel;
    std::unique_ptr<clVantor> m_vantor;
    DialogHost m_host;
    bool m_manualDialogOpen = false;
};

} // namespace kelvra
