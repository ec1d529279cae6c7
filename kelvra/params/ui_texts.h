// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

namespace kelvra {

// Command id of a separator line in a menu.
inline constexpr int kMenuSeparator = 0;

// One entry of a menu: a command with its text ("&" marks the mnemonic), or a separator
// (id kMenuSeparator, empty text).
struct MenuItem {
    int id;
    const char* text;
};

// A top-level menu of the menu bar with its entries in display order.
struct Menu {
    const char* title;
    std::span<const MenuItem> items;
};

// The main window's menu bar in a language (0 German, 1 English, 2 Spanish); any other
// language gives the German menu bar. Without an argument: the current LanguageIndex.
std::span<const Menu> mainMenu(std::int32_t language);
std::span<const Menu> mainMenu();

// The pop-up menu of a regulator's front panel: 100 setup, 102 transformers, a separator,
// 203 manual. German for a language outside 0..2.
std::span<const MenuItem> panelMenu(std::int32_t language);
std::span<const MenuItem> panelMenu();

// The fixed drop-down lists of the regulator dialogs. Entry i is the text of value i (or of
// the i-th page of a page selector).
enum class ComboList {
    TimeBehaviour,    // combo 303: dU*t = konst, Lintor, linear
    CurrentInfluence, // combo 305: none, apparent, active, reactive current, LDC
    ParallelProgram,  // combo 306: none, Slave, Master, d I, d Isin(p) [S], d Isin(p), d cos(p)
    CurrentInfluencePages, // selector 700 of the pages 701 and 704, in that order
    ParallelProgramPages,  // selector 700 of the pages 801 to 804, in that order
};

// The entries of a list in a language; German for a language outside 0..2. Without a
// language argument: the current LanguageIndex.
std::span<const char* const> comboTexts(ComboList list, std::int32_t language);
std::span<const char* const> comboTexts(ComboList list);

// Display name of a parallel program 0..6 ("Auto" ... "d cos(p)"), the same in every
// language; null for any other value, which the caller reports.
const char* modeNameText(int mode);

// One choice of the nominal-voltage list: its text and the voltage it stands for, in V.
struct NominalVoltageChoice {
    const char* text;
    double volts;
};

// The nine nominal voltages offered by the nominal-voltage dialog, from 400 V to 380 kV.
std::span<const NominalVoltageChoice> nominalVoltageChoices();

} // namespace kelvra
