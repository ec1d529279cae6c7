// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/window_model.h"
#include "kelvra/trafo/trafo.h"

#include <array>
#include <memory>
#include <string>

namespace kelvra {

// The program-wide table through which the supervisor and the dialogs reach the transformers.
inline std::array<clTrafo*, 10> g_trafoTable{};
inline std::array<clTrafo*, 10>& TrafoTable() {
    return g_trafoTable;
}

// What a transformer window does, apart from painting: it owns the unit's clTrafo and turns
// the tick and the main window's commands into its operations.
class TrafoWindowModel final : public WindowModel {
public:
    explicit TrafoWindowModel(int index);
    ~TrafoWindowModel() override;

    // 280-283 and 301/302 (argument: the file path as const std::string*).
    int command(int code) override;
    // Reads or writes the unit's own set from or to a configuration file (0: success).
    int readFrom(const std::string& path);
    int writeTo(const std::string& path);
    // The tick's timer message.
    void timer(int id) override;
    // The parameter dialog was closed: repaint even if nothing changed.
    void dialogClosed() { requestRepaint(); }

    clTrafo& trafo() { return *m_trafo; }
    const clTrafo& trafo() const { return *m_trafo; }
    int index() const { return m_index; }

    // The two-line text under the tap changer, e.g. "Tap Pos.:  5\n(=102.5%)".
    std::string tapText() const;

private:
    int m_index;
    std::unique_ptr<clTrafo> m_trafo;
};

// The tap text in the current language.
std::string FormatTapText(std::int32_t tap, double percentage);

} // namespace kelvra
