// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/complex.h"
#include "kelvra/network/window_model.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kelvra {

// One value display: which network quantity it shows, how (regular form, polar form or
// magnitude), and whether the last tick changed it.
class clDisplay {
public:
    enum Mode { Regular = 0, Polar = 1, MagnitudeOnly = 2 };

    explicit clDisplay(int displayId);

    // Keeps texts shorter than 20 characters; longer ones are refused with a "Debug:" box.
    void SetUnit(const std::string& unit);
    std::string GetUnit() const { return m_unit; }
    std::string GetName() const;
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    void Update();
    bool HasChanged() const;

    int displayId() const { return m_displayId; }
    Complex value() const { return m_value; }
    // "I3 [A]:" and the value half's text, as painted.
    std::string captionText() const;
    std::string valueText() const;

private:
    std::string m_unit;
    Complex m_value;
    Complex m_previousValue;
    int m_mode = Regular;
    int m_displayId;
    std::uint64_t m_readResults = 0; // NetworkResultGeneration() of the last read; 0 = none
};

// The decimals a value display uses for one number: 2, 1 above 100, 0 above 1000.
int DisplayDecimals(double x);
// The value text of a display for the given mode.
std::string FormatDisplayValue(int mode, Complex value, double magnitude, double angle);

// The program-wide table of displays by id (room for 18).
std::array<clDisplay*, 18>& DisplayTable();

// What a value display window does apart from painting: on each tick it fetches its value and
// asks for a value-only repaint when it changed.
class DisplayWindowModel final : public WindowModel {
public:
    explicit DisplayWindowModel(int displayId);
    ~DisplayWindowModel() override;

    void timer(int id) override;
    // The mode dialog closed: repaint everything.
    void dialogClosed() { requestRepaint(Repaint::Whole); }

    clDisplay& display() { return *m_display; }

private:
    std::unique_ptr<clDisplay> m_display;
};

} // namespace kelvra
