// SPDX-License-Identifier: MIT
#include "kelvra/trafo/trafo_window.h"

#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"

#include <cstdio>

namespace kelvra {

TrafoWindowModel::TrafoWindowModel(int index)
    : m_index(index), m_trafo(std::make_unique<clTrafo>(index)) {
    // Registers the unit in the program-wide table, where the supervisor and the dialogs find it,
    // and the destructor clears the slot again. The index is not checked here, so it must lie
    // within the table's ten slots.
    TrafoTable()[static_cast<std::size_t>(index)] = m_trafo.get();
    // Pushing and then exporting once at construction gives the network and the channel this
    // unit's figures before the first tick.
    m_trafo->PushToNetwork();
    m_trafo->ExportMeasurements();
}

TrafoWindowModel::~TrafoWindowModel() {
    TrafoTable()[static_cast<std::size_t>(m_index)] = nullptr;
}

int TrafoWindowModel::readFrom(const std::string& path) {
    return m_trafo->ReadAll(this, path);
}

int TrafoWindowModel::writeTo(const std::string& path) {
    return m_trafo->WriteAll(this, path);
}

int TrafoWindowModel::command(int code) {
    switch (code) {
    case CMD_TRAFO_RESET:
        m_trafo->Reset();
        requestRepaint();
        return 0;
    case CMD_REFRESH:
        // A refresh repaints only when HasChanged reports a change, so refreshes of an idle unit
        // cause no painting.
        if (m_trafo->HasChanged()) {
            requestRepaint();
        }
        return 0;
    case CMD_EXPORT:
        m_trafo->ExportMeasurements();
        return 0;
    case CMD_REINIT:
        m_trafo->Reinit();
        return 0;
    // Unknown codes are ignored and still answer 0.
    default:
        return 0;
    }
}

void TrafoWindowModel::timer(int) {
    m_trafo->TickStep();
}

std::string TrafoWindowModel::tapText() const {
    return FormatTapText(m_trafo->tapPosition(), m_trafo->voltagePercentage());
}

std::string FormatTapText(std::int32_t tap, double percentage) {
    // The table's format ends in "%)" meant literally; only the two numbers are converted here,
    // so the text never reaches printf as a format.
    const std::string format = GetString(0, 1);
    std::string out;
    char number[64];
    for (std::size_t i = 0; i < format.size(); ++i) {
        // For example, tap 5 becomes " 5"; i += 2 together with the loop's ++i skips the
        // placeholder's three characters.
        if (format.compare(i, 3, "%2d") == 0) {
            std::snprintf(number, sizeof number, "%2d", static_cast<int>(tap));
            out += number;
            i += 2;
        } else if (format.compare(i, 6, "%3.1lf") == 0) {
            const std::string fixed = FormatFixed(percentage, 1); // independent of the locale
            // A text shorter than three characters gets leading spaces, as the width 3 of "%3.1lf"
            // would give it.
            out.append(fixed.size() < 3 ? 3 - fixed.size() : 0, ' ');
            out += fixed;
            i += 5;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace kelvra
