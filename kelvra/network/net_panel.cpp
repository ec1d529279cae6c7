// SPDX-License-Identifier: MIT
#include "kelvra/network/net_panel.h"

#include "kelvra/network/complex.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/model_generation.h"
#include "kelvra/params/number_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvra {

// Both values start at 0 from their member initializers, whatever the scale; every scale the two
// subclasses pass includes 0, so a new model starts inside its ranges.
NetPanelModel::NetPanelModel(double upper1, double lower1, double upper2, double lower2,
                             int decimals)
    : m_upper1(upper1), m_upper2(upper2), m_lower1(lower1), m_lower2(lower2), m_decimals(decimals) {
    VerdictOrPanelsChanged(); // a new panel's values replace the old one's
}

// A value that equals the stored one is written without any notification. Only a real change calls
// VerdictOrPanelsChanged, and it does so before the field is assigned.
void NetPanelModel::store(double& field, double value) {
    if (value != field) {
        VerdictOrPanelsChanged();
    }
    field = value;
}

void NetPanelModel::setValue1(double v) {
    // A typed first value is limited by 0 and its upper end only, not by its lower end.
    if (v < 0) {
        v = 0;
    }
    if (v > m_upper1) {
        v = m_upper1;
    }
    store(m_value1, v);
}

// Upper is applied before lower. The scale setters keep lower2 ≤ upper2, so the two clamps never
// conflict. For example, 1500 on the load panel's second scale becomes 1000.
void NetPanelModel::setValue2(double v) {
    if (v > m_upper2) {
        v = m_upper2;
    }
    if (v < m_lower2) {
        v = m_lower2;
    }
    store(m_value2, v);
}

// Because lower1 is never negative, raising v to lower1 after the 0 check leaves upper1 ≥ lower1 ≥
// 0. The scale end itself changes without notification; only a value that has to move goes through
// store. For example, value 800 with a new upper end of 500 becomes 500 and notifies.
void NetPanelModel::setUpper1(double v) {
    if (v < 0) {
        v = 0;
    }
    if (v < m_lower1) {
        v = m_lower1;
    }
    m_upper1 = v;
    if (m_value1 > m_upper1) {
        store(m_value1, m_upper1);
    }
}

// Mirrors setUpper1. A lower end is capped at the upper end, and a value below the new lower end
// is raised to it.
void NetPanelModel::setLower1(double v) {
    if (v < 0) {
        v = 0;
    }
    if (v > m_upper1) {
        v = m_upper1;
    }
    m_lower1 = v;
    if (m_value1 < m_lower1) {
        store(m_value1, m_lower1);
    }
}

// Scale 2 has no 0 floor, so its ends may be negative, as the load panel's -1000 shows.
void NetPanelModel::setUpper2(double v) {
    if (v < m_lower2) {
        v = m_lower2;
    }
    m_upper2 = v;
    if (m_value2 > m_upper2) {
        store(m_value2, m_upper2);
    }
}

void NetPanelModel::setLower2(double v) {
    if (v > m_upper2) {
        v = m_upper2;
    }
    m_lower2 = v;
    if (m_value2 < m_lower2) {
        store(m_value2, m_lower2);
    }
}

// Any k other than 1 selects the second value. A step that would pass the end is dropped entirely:
// 995 + 10 against an upper end of 1000 leaves 995.
void NetPanelModel::stepUp(int k, double step) {
    double& value = k == 1 ? m_value1 : m_value2;
    if (value + step <= upper(k)) {
        store(value, value + step);
    }
}

// Written as a negated less-than so that landing exactly on the lower end is still allowed.
void NetPanelModel::stepDown(int k, double step) {
    double& value = k == 1 ? m_value1 : m_value2;
    if (!(value - step < lower(k))) {
        store(value, value - step);
    }
}

// The span floor avoids a division by zero when both ends are equal. The clamp keeps the int cast
// in range even for huge scales. On the load panel's second scale (-1000 to 1000), value 0 gives
// 500/1000 of the span, so position 500; value 1000 gives position 0.
int NetPanelModel::scrollPosition(int k) const {
    double span = upper(k) - lower(k);
    if (span < 1e-7) {
        span = 1e-7;
    }
    const double fraction = (value(k) - lower(k)) / span * 1000.0;
    return 1000 - static_cast<int>(std::clamp(fraction, -1e6, 1e6));
}

// This is the inverse of scrollPosition, routed through the clamping setters. Position 250 on
// scale -1000..1000 gives -1000 + 2000 × 750 / 1000 = 500.
void NetPanelModel::setFromScrollPosition(int k, int position) {
    setValue(k, lower(k) + (upper(k) - lower(k)) * (1000 - position) / 1000.0);
}

// The line-to-line voltage is divided by 1.732 and then by the current I = Iw + j·Ib, so a
// positive Ib gives a negative X. SET_ZV scales by 1.732 again. With a nominal 400 V, Iw 100 A and
// Ib 0, z ≈ 2.309 Ω and the stored value is 4.0.
void LoadPanelModel::Apply() {
    const Complex u{Globals().nominalVoltage(), 0.0};
    // Below 0.1 A the active part is replaced, so the load impedance never becomes infinite.
    const double iw = value(1) < 0.1 ? 0.001 : value(1);
    const Complex i{iw, value(2)};
    const Complex z = (u / 1.732) / i;
    SET_ZV(0, z.real(), z.imag());
}

// R and X go to busbar 0 as typed.
void LinePanelModel::Apply() {
    SET_ZL(0, value(1), value(2));
}

namespace {

// Maps the contiguous ids 20..25 to slots 0..5. Callers check the range or switch on known ids
// before calling.
std::size_t slot(int fieldId) {
    return static_cast<std::size_t>(fieldId - NetPanel::Value1);
}

} // namespace

NetPanel::NetPanel(int templateId) : m_templateId(templateId) {
    restart();
}

// Any template id other than kLineTemplate gives a load model. Restarting discards edited scales
// and values, rewrites all six texts and pushes the defaults into the network.
void NetPanel::restart() {
    if (m_templateId == kLineTemplate) {
        m_model = std::make_unique<LinePanelModel>();
    } else {
        m_model = std::make_unique<LoadPanelModel>();
    }
    for (int field : {Value1, Upper1, Lower1, Value2, Upper2, Lower2}) {
        writeField(field);
    }
    m_model->Apply();
}

std::array<int, 3> NetPanel::labelIds() const {
    if (m_templateId == kLineTemplate) {
        return {3045, 3046, 3047};
    }
    return {3044, 3048, 3049};
}

// An unknown id returns before touching m_fields. The text uses the model's decimals: 0 for load,
// 2 for line.
void NetPanel::writeField(int fieldId) {
    double value = 0.0;
    switch (fieldId) {
    case Value1:
        value = m_model->value(1);
        break;
    case Value2:
        value = m_model->value(2);
        break;
    case Upper1:
        value = m_model->upper(1);
        break;
    case Upper2:
        value = m_model->upper(2);
        break;
    case Lower1:
        value = m_model->lower(1);
        break;
    case Lower2:
        value = m_model->lower(2);
        break;
    default:
        return;
    }
    m_fields[slot(fieldId)] =
        WriteNumberField(value, static_cast<std::uint32_t>(m_model->decimals()));
}

const std::string& NetPanel::fieldText(int fieldId) const {
    // Returning a static empty string keeps the reference valid for out-of-range ids.
    static const std::string none;
    if (fieldId < Value1 || fieldId > Lower2) {
        return none;
    }
    return m_fields[slot(fieldId)];
}

int NetPanel::scrollPosition(int barId) const {
    return m_model->scrollPosition(barId == Bar1 ? 1 : 2);
}

// Every code returns 0; only CMD_REINIT does anything.
int NetPanel::command(int code) {
    if (code == CMD_REINIT) {
        m_model->Apply();
    }
    return 0;
}

void NetPanel::editField(int fieldId, const std::string& text) {
    if (fieldId < Value1 || fieldId > Lower2) {
        return;
    }
    double value = 0.0;
    ReadNumberField(this, text, value); // a non-number has been reported and reads as 0
    // A number beyond the range of a double reads as infinity; the scale ends have no limit of
    // their own, so it stands for the largest value a field can hold, and the scale stays finite.
    value =
        std::clamp(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    // Each setter may adjust the typed number. For example, an upper end below its lower end is
    // raised to the lower end.
    switch (fieldId) {
    case Value1:
        m_model->setValue1(value);
        break;
    case Value2:
        m_model->setValue2(value);
        break;
    case Upper1:
        m_model->setUpper1(value);
        break;
    case Upper2:
        m_model->setUpper2(value);
        break;
    case Lower1:
        m_model->setLower1(value);
        break;
    case Lower2:
        m_model->setLower2(value);
        break;
    default:
        break;
    }
    // The edited field is rewritten to show the adjusted number. Both value fields are rewritten
    // too, since a scale change can move a value. The network is updated even when nothing
    // changed.
    writeField(fieldId);
    writeField(Value1);
    writeField(Value2);
    m_model->Apply();
    requestRepaint();
}

void NetPanel::scroll(int barId, ScrollRequest request, int thumbPosition) {
    // Any id other than Bar1 drives the second scale.
    const int k = barId == Bar1 ? 1 : 2;
    switch (request) {
    case LineUp:
        m_model->stepUp(k, 1.0);
        break;
    case LineDown:
        m_model->stepDown(k, 1.0);
        break;
    case PageUp:
        m_model->stepUp(k, 10.0);
        break;
    case PageDown:
        m_model->stepDown(k, 10.0);
        break;
    case ThumbTrack:
        m_model->setFromScrollPosition(k, thumbPosition);
        break;
    // Position 0 is the upper end of the scale and 1000 the lower end.
    case Top:
        m_model->setFromScrollPosition(k, 0);
        break;
    case Bottom:
        m_model->setFromScrollPosition(k, 1000);
        break;
    case Other:
        // Other leaves fields, network and view untouched, unlike a step that was dropped at a
        // scale end.
        return;
    }
    writeField(k == 1 ? Value1 : Value2);
    m_model->Apply();
    requestRepaint();
}

} // namespace kelvra
