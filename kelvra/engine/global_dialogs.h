// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/dialog_kind.h"
#include "platform/core/message_sink.h"

#include <array>
#include <cstdint>
#include <string>

namespace kelvra {

// The logic of the dialogs that set the transformers, the nominal voltage and the language:
// above the units, since the transformer dialog writes into the transformers and the
// regulators' rated power.

// The transformer-parameter dialog's behaviour for one unit or all units. Field ids 11..14 are
// the clTrafo variables; the rated power (12) is shown in kVA and stored in VA.
class TrafoDialogModel {
public:
    static constexpr std::array<std::uint32_t, 4> kFields{11, 12, 13, 14};

    explicit TrafoDialogModel(std::uint16_t parameter);

    std::string caption() const;
    // The field text at opening, from the unit (unit 0 in the all-units mode).
    std::string initialText(std::uint32_t fieldId) const;
    // Leaving a field: parsed without a message, limited silently; the text to show again.
    std::string fieldLeft(std::uint32_t fieldId, const std::string& text);
    // OK: takes the four texts (rewritten in place with the limited values) and answers
    // whether the dialog may close. Messages are owned by owner.
    bool accept(std::array<std::string, 4>& texts, MessageOwner owner);

    // The end-position fields (kVarStufeMin, kVarStufeMax): empty for none.
    static constexpr std::array<std::uint32_t, 2> kLimitFields{15, 16};
    std::string initialLimitText(std::uint32_t fieldId) const;
    // OK's first look at the two end-position texts, before anything is stored: false, after
    // one message in the current language (owned by owner), when a text is neither empty nor a
    // whole number from -9999 to 9999, or the lowest tap lies above the highest. The texts are
    // rewritten as they will be stored.
    bool checkLimits(std::array<std::string, 2>& texts, MessageOwner owner) const;
    // Stores what checkLimits accepted, into the unit or every unit.
    void storeLimits(const std::array<std::string, 2>& texts);

    bool allUnits() const { return m_all; }
    int unit() const { return m_unit; }

private:
    std::string showText(std::uint32_t fieldId, double storedValue) const;
    // 0: stored unchanged, 1: the dialog must stay open.
    int acceptField(std::uint32_t fieldId, std::string& text, MessageOwner owner);

    bool m_all;
    int m_unit;
    bool m_busy = false; // focus loss and OK never run inside each other
};

// The nominal-voltage dialog: the list entry to select for the current voltage (or -1 and the
// text to put into the edit field), and OK with the "kV" rule.
struct NominalVoltageStart {
    int selection;        // index into nominalVoltageChoices(), or -1
    std::string editText; // "%6.0lf V" when no entry fits
};
NominalVoltageStart NominalVoltageDialogStart(double nominalVoltage);
// OK of the dialog: true closes it (also when the text holds no number and nothing changes).
bool NominalVoltageDialogAccept(const std::string& editText, MessageOwner owner);
// The number text of an entry: from the first digit, comma or point, the run of those.
std::string NominalVoltageNumberText(const std::string& editText);

// The language dialog's radio button (31..33) for a language and back.
int LanguageButton(std::int32_t language);
std::int32_t LanguageOfButton(int buttonId);

} // namespace kelvra
