// SPDX-License-Identifier: MIT
#include "kelvra/controls/display.h"

#include "kelvra/network/network.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "platform/core/message_sink.h"

#include <cmath>

namespace kelvra {

std::array<clDisplay*, 18>& DisplayTable() {
    static std::array<clDisplay*, 18> table{};
    return table;
}

clDisplay::clDisplay(int displayId) : m_displayId(displayId) {}

void clDisplay::SetUnit(const std::string& unit) {
    if (Utf8Length(unit) < 20) {
        m_unit = unit;
        return;
    }
    showMessage({"Debug:", "clDisplay::SetUnit: String too long", MessageIcon::None,
                 MessageButtons::OkCancel, nullptr});
}

std::string clDisplay::GetName() const {
    if (m_displayId >= 0 && m_displayId <= 9) {
        return "I" + std::to_string(m_displayId + 1);
    }
    switch (m_displayId) {
    case 10:
        return GetString(4007, 7);
    case 11:
        return GetString(4008, 7);
    case 12:
        return GetString(4009, 7);
    default:
        return "";
    }
}

void clDisplay::Update() {
    m_previousValue = m_value;
    // Results of the same generation are the same bits: the value read last still holds.
    const std::uint64_t results = NetworkResultGeneration();
    if (results == m_readResults) {
        return;
    }
    m_readResults = results;
    double re = m_value.real();
    double im = m_value.imag();
    if (m_displayId >= 0 && m_displayId <= 9) {
        GET_IT(0, m_displayId, re, im);
    } else if (m_displayId == 10) {
        GET_UNETZ(0, re, im);
    } else if (m_displayId == 11) {
        GET_UV(0, re, im);
    } else if (m_displayId == 12) {
        GET_IV(0, re, im);
    }
    m_value = Complex{re, im};
}

bool clDisplay::HasChanged() const {
    // A comparison with NaN counts as equal, so a NaN value does not repaint every tick.
    const auto differs = [](double a, double b) { return a < b || a > b; };
    return differs(m_value.real(), m_previousValue.real()) ||
           differs(m_value.imag(), m_previousValue.imag());
}

std::string clDisplay::captionText() const {
    return Utf8Prefix(GetName() + " [" + m_unit + "]:", 39);
}

std::string clDisplay::valueText() const {
    // The polar form is derived when it is shown, by the same rule the network's polar
    // getters apply to the same stored value; the tick itself only needs the rectangular one.
    return FormatDisplayValue(m_mode, m_value, Magnitude(m_value), Angle(m_value));
}

int DisplayDecimals(double x) {
    const double a = std::fabs(x);
    if (a > 1000) {
        return 0;
    }
    if (a > 100) {
        return 1;
    }
    return 2;
}

namespace {

// A number as the display writes it. A value that rounds to zero at the shown decimals is
// written without a minus sign: "-0.00" next to a current that is gone would read as a
// current flowing backwards.
void appendDisplayNumber(std::string& text, double x, int decimals) {
    const std::size_t start = text.size();
    AppendFixed(text, x, decimals);
    if (text.size() > start && text[start] == '-' &&
        text.find_first_not_of("0.", start + 1) == std::string::npos) {
        text.erase(start, 1);
    }
}

// Whether x is written as a number other than zero at the given decimals.
bool showsNonZero(double x, int decimals) {
    std::string digits;
    AppendFixed(digits, std::fabs(x), decimals);
    return digits.find_first_not_of("0.") != std::string::npos;
}

} // namespace

std::string FormatDisplayValue(int mode, Complex value, double magnitude, double angle) {
    std::string text;
    if (mode == clDisplay::Polar) {
        appendDisplayNumber(text, magnitude, DisplayDecimals(magnitude));
        text += " @ ";
        appendDisplayNumber(text, angle * 180.0 / kPi, 1);
        text += "°";
    } else if (mode == clDisplay::MagnitudeOnly) {
        appendDisplayNumber(text, magnitude, DisplayDecimals(magnitude));
    } else {
        appendDisplayNumber(text, value.real(), DisplayDecimals(value.real()));
        const int decimals = DisplayDecimals(value.imag());
        // The sign goes into "-j"; an imaginary part that rounds to zero has none to show.
        if (value.imag() < 0 && showsNonZero(value.imag(), decimals)) {
            text += " -j";
            AppendFixed(text, std::fabs(value.imag()), decimals);
        } else {
            text += " j";
            AppendFixed(text, std::fabs(value.imag()), decimals);
        }
    }
    return text;
}

DisplayWindowModel::DisplayWindowModel(int displayId)
    : m_display(std::make_unique<clDisplay>(displayId)) {
    if (displayId >= 0 && displayId < 18) {
        DisplayTable()[static_cast<std::size_t>(displayId)] = m_display.get();
    }
    m_display->SetUnit(displayId == 10 || displayId == 11 ? "V" : "A");
}

DisplayWindowModel::~DisplayWindowModel() {
    const int id = m_display->displayId();
    if (id >= 0 && id < 18 && DisplayTable()[static_cast<std::size_t>(id)] == m_display.get()) {
        DisplayTable()[static_cast<std::size_t>(id)] = nullptr;
    }
}

void DisplayWindowModel::timer(int) {
    m_display->Update();
    if (m_display->HasChanged()) {
        requestRepaint(Repaint::ValueOnly);
    }
}

} // namespace kelvra
