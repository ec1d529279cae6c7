// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/dialog_kind.h"
#include "platform/core/message_sink.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

namespace kelvra {

// The regulator dialogs by their template numbers; the pages also serve as the results with
// which a page asks its opener to switch to a sibling page.
namespace RegDlg {
inline constexpr int Setup = 100;
inline constexpr int CurrentTransformer = 163;
inline constexpr int PageCurrent = 701; // apparent, active and reactive current influence
inline constexpr int PageLdc = 704;
inline constexpr int PageDI = 801;
inline constexpr int PageDISinS = 802;
inline constexpr int PageDISin = 803;
inline constexpr int PageDCos = 804;
} // namespace RegDlg

// Control ids of the regulator dialogs that are not variables.
namespace RegCtl {
inline constexpr int InfluencePagesButton = 4; // "P" beside the current influence
inline constexpr int ProgramPagesButton = 5;   // "P" beside the parallel program
inline constexpr int PageSelector = 700;
inline constexpr std::uint32_t SteepnessDisplay = 2000;
inline constexpr int Inductive = 2045;
inline constexpr int Capacitive = 2046;
inline constexpr int OneAmpere = 402;
inline constexpr int FiveAmperes = 403;
} // namespace RegCtl

// The dialog results.
inline constexpr int kDialogRefused = 0; // another dialog of the kind was open
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

enum class PageFamily { CurrentInfluence, ParallelProgram };

// The pages of a family in selector order, and the page opened for a foreign id.
std::span<const int> FamilyPages(PageFamily family);
int FamilyDefaultPage(PageFamily family);

// The page the "P" buttons open for a selection of combo 305 or 306; 0 when the selection has
// no parameters (no influence; no program, Slave, Master).
int PageForInfluence(int selection);
int PageForProgram(int selection);

// Runs the pages of a family from firstPage: whenever a page ends with another page's id,
// that page is opened for the same target, until one ends with OK, Cancel or refused. Returns
// that last result. runPage opens one page and returns how it ended.
int RunPageLoop(PageFamily family, int firstPage, const std::function<int(int page)>& runPage);

// The one-dialog-of-a-kind variable of each template (65535 while none is open).
DialogKind& RegulatorDialogKind(int dialogId);

// What OK takes besides the edit texts: the combo selections of "Grundkonfiguration" (-1 keeps
// the stored value), "cap" of page 804 and "5A" of "Stromwandler".
struct RegulatorChoices {
    int timeBehaviour = -1;
    int currentInfluence = -1;
    int parallelProgram = -1;
    bool capacitive = false;
    bool fiveAmperes = false;
};

// The texts of a dialog's edit fields by control id; OK rewrites them with what it stored.
using FieldTexts = std::map<std::uint32_t, std::string>;

// Everything a regulator dialog does apart from drawing: its target (one regulator, or all
// with bit 64), its caption, the texts of its fields, the reformat on leaving a field, OK
// with its store order and stops, Cancel, and the steepness display of the parallel pages.
class RegulatorDialogModel {
public:
    // Takes the kind's variable; available() is false when another dialog of the kind holds it.
    RegulatorDialogModel(int dialogId, std::uint16_t parameter);
    ~RegulatorDialogModel();
    RegulatorDialogModel(const RegulatorDialogModel&) = delete;
    RegulatorDialogModel& operator=(const RegulatorDialogModel&) = delete;

    bool available() const { return m_holdsKind; }
    int dialogId() const { return m_dialogId; }
    std::uint16_t parameter() const { return m_parameter; }
    bool allUnits() const { return IsAllUnits(m_parameter); }
    // The regulator whose limits and values the dialog shows (0..9).
    int unit() const { return UnitOf(m_parameter); }

    std::string caption() const;
    int helpTopic() const;
    // The edit fields that OK stores, in storing order.
    std::span<const std::uint32_t> storeOrder() const;
    // The family of a page and the page's own entry in its selector; -1 for the others.
    int selectorIndex() const;
    PageFamily family() const;
    // The field whose loss of focus recomputes the steepness; 0 on the other dialogs.
    std::uint32_t circulatingCurrentField() const;

    // Opening: an edit's text (also the display-only 1002 of page 704 and the steepness
    // 2000), the selection of a combo (303, 305, 306), and the radio buttons.
    std::string initialText(std::uint32_t fieldId) const;
    int initialSelection(std::uint32_t comboId) const;
    bool initialCapacitive() const;
    bool initialFiveAmperes() const;

    // Leaving an edit: the text to show instead; nothing is stored and no message is shown.
    std::string fieldLeft(std::uint32_t fieldId, const std::string& text);
    // The steepness display from the stored values, or with the circulating current typed.
    std::string steepnessText() const;
    std::string steepnessText(const std::string& circulatingCurrentText) const;

    // OK: stores field by field; true when the dialog ends with 1. False when a field was
    // clamped (stored, the later ones not) or another store is running. Messages of the
    // dialog itself are owned by owner.
    bool accept(FieldTexts& texts, const RegulatorChoices& choices, MessageOwner owner);
    // The dialog ends by Cancel or by switching pages: the kind is free again.
    void finish();

private:
    std::string showText(std::uint32_t fieldId, double storedValue) const;
    // 0 stored as typed, non-zero clamped (and stored).
    int storeField(std::uint32_t fieldId, std::string& text, MessageOwner owner);
    void storeAll(std::uint32_t id, double value);
    void acceptChoices(const RegulatorChoices& choices, MessageOwner owner);
    static std::string formatSteepness(double steepness);
    double steepnessFor(double circulatingCurrent) const;

    int m_dialogId;
    std::uint16_t m_parameter;
    bool m_holdsKind;
    bool m_busy = false; // a reformat or store never runs inside another
};

} // namespace kelvra
