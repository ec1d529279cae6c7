// SPDX-License-Identifier: MIT
#include "kelvra/engine/global_dialogs.h"

#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_field.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/trafo/trafo_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvra {

namespace {

// The rated power is stored in VA but typed and shown in kVA.
double trafoFieldScale(std::uint32_t fieldId) {
    // A stored 630000 is shown as 630, and a typed 400 is stored as 400000; every other field
    // passes through unchanged.
    return fieldId == 12 ? 1000.0 : 1.0;
}

clTrafo* trafoOf(int unit) {
    // Units outside 0..9 have no slot in the table, and callers treat the null as no unit.
    if (unit < 0 || unit > 9) {
        return nullptr;
    }
    return TrafoTable()[static_cast<std::size_t>(unit)];
}

constexpr std::uint32_t kNotATapText = 8003;

// Strips spaces and tabs at both ends. An all-blank text comes back empty, which parseLimit reads
// as no end position.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // For "  12 " the first kept character is at 2 and the last at 3, so the length is 2 and the
    // result is "12".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An end position as typed: none for an empty text, else a whole number of taps in range.
bool parseLimit(const std::string& text, std::int32_t unlimited, std::int32_t& taps) {
    // The caller passes its own default as unlimited, so an empty text leaves that default in
    // taps.
    if (text.empty()) {
        taps = unlimited;
        return true;
    }
    double value = 0.0;
    // Rejects text that is not a number, has a fraction (such as "3.5"), or lies beyond
    // kTapLimitRange. In that case taps is left untouched.
    if (ParseNumber(text, value) != 0 || value != std::trunc(value) ||
        std::fabs(value) > kTapLimitRange) {
        return false;
    }
    taps = static_cast<std::int32_t>(value);
    return true;
}

} // namespace

// The parameter carries both the unit and the all-units flag.
TrafoDialogModel::TrafoDialogModel(std::uint16_t parameter)
    : m_all(IsAllUnits(parameter)), m_unit(UnitOf(parameter)) {}

std::string TrafoDialogModel::caption() const {
    // The modulo keeps the index within 0..9.
    const char* who = m_all ? GetString(4001, 7) : UnitNames[static_cast<std::size_t>(m_unit % 10)];
    return FormatText("%s> %s", {who, GetString(4003, 7)});
}

std::string TrafoDialogModel::showText(std::uint32_t fieldId, double storedValue) const {
    clTrafo* trafo = trafoOf(m_unit);
    // Decimals come from the unit's own precision for the field, or 0 when there is no unit.
    const std::uint32_t decimals = trafo != nullptr ? trafo->GetVarFrac(fieldId) : 0;
    return WriteNumberField(storedValue / trafoFieldScale(fieldId), decimals);
}

std::string TrafoDialogModel::initialText(std::uint32_t fieldId) const {
    clTrafo* trafo = trafoOf(m_unit);
    double value = 0.0;
    if (trafo != nullptr) {
        trafo->GetVar(fieldId, value);
    }
    return showText(fieldId, value);
}

std::string TrafoDialogModel::fieldLeft(std::uint32_t fieldId, const std::string& text) {
    clTrafo* trafo = trafoOf(m_unit);
    // While accept runs, a focus loss hands the text back unchanged, so the two never interleave.
    if (m_busy || trafo == nullptr) {
        return text;
    }
    m_busy = true;
    double value = 0.0;
    // A parse failure leaves 0. Mode 0 of VarCheck then limits the value without a message, and
    // that limited value is what is shown again.
    ParseNumber(Utf8Prefix(text, 19), value); // a failure leaves 0, as the user sees it
    value *= trafoFieldScale(fieldId);
    trafo->VarCheck(fieldId, value, 0);
    m_busy = false;
    return showText(fieldId, value);
}

int TrafoDialogModel::acceptField(std::uint32_t fieldId, std::string& text, MessageOwner owner) {
    clTrafo* trafo = trafoOf(m_unit);
    double value = 0.0;
    ReadNumberField(owner, text, value);
    value *= trafoFieldScale(fieldId);
    // Mode 1 may report the value as limited, which keeps the dialog open. The text is rewritten
    // with the limited value either way.
    const int limited = trafo->VarCheck(fieldId, value, 1);
    text = showText(fieldId, value);
    // In all-units mode the same value goes into every unit up to the clamped count, skipping
    // empty table slots.
    if (m_all) {
        const int units = std::clamp(Globals().trafoCount(), 0, 10);
        for (int i = 0; i < units; ++i) {
            if (clTrafo* t = trafoOf(i)) {
                t->SetVar(fieldId, value);
            }
        }
    } else {
        trafo->SetVar(fieldId, value);
    }
    return limited != 0 ? 1 : 0;
}

bool TrafoDialogModel::accept(std::array<std::string, 4>& texts, MessageOwner owner) {
    clTrafo* trafo = trafoOf(m_unit);
    if (m_busy) {
        return true; // a nested accept counts as success
    }
    if (trafo == nullptr) {
        return true;
    }
    m_busy = true;
    double oldPower = 0.0;
    // The old power is read before the field loop, because acceptField overwrites field 12.
    trafo->GetVar(12, oldPower);
    double newPower = 0.0;
    // texts[1] is field 12. Typing "400" against a stored 630000 gives 400000, which differs and
    // leads to the question below.
    ReadNumberField(owner, texts[1], newPower);
    newPower *= 1000.0;
    for (std::size_t f = 0; f < kFields.size(); ++f) {
        // Stops at the first field that must stay open; fields before it have already been stored.
        if (acceptField(kFields[f], texts[f], owner) != 0) {
            // Cleared before the early return, so later focus losses and OK are handled again.
            m_busy = false;
            return false;
        }
    }
    if (newPower != oldPower) {
        const std::string question =
            m_all ? std::string(GetString(5004, 8))
                  : FormatText(GetString(5005, 8), {UnitNames[static_cast<std::size_t>(m_unit)]});
        const MessageAnswer answer = showMessage(
            {GetString(5000, 8), question, MessageIcon::Exclamation, MessageButtons::YesNo, owner});
        // Only a Yes copies the new power into the regulators' rated power, for this unit or every
        // unit.
        if (answer == MessageAnswer::Yes) {
            const int units = std::clamp(Globals().trafoCount(), 0, 10);
            for (int i = 0; i < units; ++i) {
                if (!m_all && i != m_unit) {
                    continue;
                }
                if (clVantor* v = VantorTable()[static_cast<std::size_t>(i)]) {
                    v->SetVar(kVarRegPNenn, newPower);
                }
            }
        }
    }
    m_busy = false;
    return true;
}

std::string TrafoDialogModel::initialLimitText(std::uint32_t fieldId) const {
    const clTrafo* trafo = trafoOf(m_unit);
    if (trafo == nullptr) {
        return {};
    }
    if (fieldId == kVarStufeMin) {
        // A unit without that end position shows an empty field.
        return trafo->hasLowestTap() ? FormatFixed(trafo->lowestTap(), 0) : std::string();
    }
    return trafo->hasHighestTap() ? FormatFixed(trafo->highestTap(), 0) : std::string();
}

bool TrafoDialogModel::checkLimits(std::array<std::string, 2>& texts, MessageOwner owner) const {
    // Each default doubles as that field's unlimited value, so an empty lowest stays
    // -kTapUnlimited.
    std::array<std::int32_t, 2> taps{-kTapUnlimited, kTapUnlimited};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string text = trimmed(texts[i]);
        if (!parseLimit(text, taps[i], taps[i])) {
            ShowWarning(owner, FormatText(GetString(kNotATapText, kEndPositionGroup),
                                          {Utf8Prefix(text, 19)}));
            return false;
        }
        // A checked text is rewritten as it will be stored: " 12.0 " becomes "12", and a blank
        // text becomes empty.
        texts[i] = text.empty() ? std::string() : FormatFixed(taps[i], 0);
    }
    // Lowest 5 with highest 3 is refused with both texts in the message. An empty field cannot
    // cause this, since its default is the extreme.
    if (taps[0] > taps[1]) {
        ShowWarning(owner, FormatText(GetString(kReversedTapLimitsText, kEndPositionGroup),
                                      {texts[0], texts[1]}));
        return false;
    }
    return true;
}

void TrafoDialogModel::storeLimits(const std::array<std::string, 2>& texts) {
    std::int32_t lowest = -kTapUnlimited;
    std::int32_t highest = kTapUnlimited;
    // Parses again from the texts checkLimits already rewrote.
    if (!parseLimit(trimmed(texts[0]), lowest, lowest) ||
        !parseLimit(trimmed(texts[1]), highest, highest)) {
        return; // checkLimits said so already
    }
    const int units = std::clamp(Globals().trafoCount(), 0, 10);
    for (int i = 0; i < units; ++i) {
        if (!m_all && i != m_unit) {
            continue;
        }
        if (clTrafo* t = trafoOf(i)) {
            t->SetTapLimits(lowest, highest);
        }
    }
}

NominalVoltageStart NominalVoltageDialogStart(double nominalVoltage) {
    const auto choices = nominalVoltageChoices();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // A voltage within 0.01 V of a list entry selects that entry.
        if (std::fabs(choices[i].volts - nominalVoltage) < 0.01) {
            return {static_cast<int>(i), choices[i].text};
        }
    }
    char buffer[64];
    // Otherwise there is no selection and the edit field gets the number padded to six characters
    // without decimals, e.g. " 10500 V".
    std::snprintf(buffer, sizeof buffer, "%6.0f V", nominalVoltage);
    return {-1, buffer};
}

std::string NominalVoltageNumberText(const std::string& editText) {
    const std::string text = Utf8Prefix(editText, 29);
    // "20,5 kV" yields "20,5"; only the first run of these characters counts, within the first 29
    // of the text.
    auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; };
    std::size_t begin = 0;
    while (begin < text.size() && !isNumberChar(text[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && isNumberChar(text[end])) {
        ++end;
    }
    return text.substr(begin, end - begin);
}

bool NominalVoltageDialogAccept(const std::string& editText, MessageOwner owner) {
    const std::string number = NominalVoltageNumberText(editText);
    // No number at all closes the dialog and changes nothing.
    if (number.empty()) {
        return true;
    }
    double volts = 0.0;
    // A number that cannot be parsed becomes 0, and CheckVar decides on it.
    if (ParseNumber(number, volts) != 0) {
        volts = 0.0;
    }
    // "kV" anywhere in the prefix scales the number, so "20 kV" becomes 20000.
    if (Utf8Prefix(editText, 29).find("kV") != std::string::npos) {
        volts *= 1000.0;
    }
    (void)owner; // the range message of the settings names no owner of its own
    // A value CheckVar refuses keeps the dialog open with nothing stored.
    if (Globals().CheckVar(kVarNennspannung, volts, 1) != 0) {
        return false;
    }
    Globals().SetVar(kVarNennspannung, volts);
    return true;
}

int LanguageButton(std::int32_t language) {
    // Languages 1 and 2 map to buttons 32 and 33; every other language maps to 31.
    return (language == 1 || language == 2) ? 31 + language : 31;
}

std::int32_t LanguageOfButton(int buttonId) {
    // The inverse mapping: 31 and any unknown button give language 0.
    return (buttonId == 32 || buttonId == 33) ? buttonId - 31 : 0;
}

} // namespace kelvra
