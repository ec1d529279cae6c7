// SPDX-License-Identifier: MIT
#include "setup/scripts.h"

// The byte total of the single files the Kelvra script copies, measured by the build on the
// files it puts on the medium. Folder copies (help pages, lessons) move no bar, so they stay out.
#include "setup/kelvra_copy_size.h"

#include <iterator>
#include <span>

namespace setup {

namespace {

using Script = std::span<const char* const>;

// Kelvra has no ctl3d library and no Windows help files on Linux: both help systems read the
// HTMLHelp folders. The destination defaults below the program-files folder.
constexpr const char* kKelvraGerman[] = {
    "SetCompleteCopySize|" SETUP_KELVRA_COPY_SIZE,
    "SetProgramDestPath|\\Kelvra",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyDir|HTMLHelp\\de\\*.*|HTMLHelp\\de",
    "CopyDir|HTMLHelp\\uk\\*.*|HTMLHelp\\uk",
    "CopyDir|examples\\*.*|examples",
    "CopyFile|KELVRA.INI|KELVRA.INI",
    "CopyFile|kelvra|kelvra",
    "HideCopyProgress",
    "CreateGroup|Kelvra|kelvra|Vantor Simulationsprogramm",
    "ShowInfoMessage|Setup beendet, Programm kann verwendet werden",
    "exit",
};

// The English Kelvra script runs the same steps in the same order as the German one. Only the
// group description and the closing message differ, so a change to a copy line or to the announced
// size belongs in both tables.
constexpr const char* kKelvraEnglish[] = {
    "SetCompleteCopySize|" SETUP_KELVRA_COPY_SIZE,
    "SetProgramDestPath|\\Kelvra",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyDir|HTMLHelp\\de\\*.*|HTMLHelp\\de",
    "CopyDir|HTMLHelp\\uk\\*.*|HTMLHelp\\uk",
    "CopyDir|examples\\*.*|examples",
    "CopyFile|KELVRA.INI|KELVRA.INI",
    "CopyFile|kelvra|kelvra",
    "HideCopyProgress",
    "CreateGroup|Kelvra|kelvra|Vantor Simulation",
    "ShowInfoMessage|Setup finished, program is ready to use",
    "exit",
};

// The byte total here is written by hand, unlike Kelvra's, so it must follow any change to the two
// copied files. For example, 215000 of the 430000 announced bytes shows 50 percent, and files
// larger than announced push the share past 100.
constexpr const char* kArdmoGerman[] = {
    "SetCompleteCopySize|430000",
    "SetProgramDestPath|\\Ardmo",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|ardmo.exe|ardmo.exe",
    "CopyFile|ardmo.ini|ardmo.ini",
    "HideCopyProgress",
    "CreateGroup|Ardmo|ardmo.exe|Ardmo Parametrierprogramm",
    "ShowInfoMessage|Setup beendet, Programm kann verwendet werden",
    "exit",
};

// This table must match the German Ardmo script step for step. It differs only in the CreateGroup
// description and the final message.
constexpr const char* kArdmoEnglish[] = {
    "SetCompleteCopySize|430000",
    "SetProgramDestPath|\\Ardmo",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|ardmo.exe|ardmo.exe",
    "CopyFile|ardmo.ini|ardmo.ini",
    "HideCopyProgress",
    "CreateGroup|Ardmo|ardmo.exe|Ardmo Setup Program",
    "ShowInfoMessage|Setup finished, program is ready to use",
    "exit",
};

// The ODBC notice comes before AskDestPath, so the user reads it before choosing a folder. The two
// adjacent string literals join into one script line, and the embedded newline breaks the text
// inside the box.
constexpr const char* kBelcorGerman[] = {
    "SetCompleteCopySize|1559374",
    "SetProgramDestPath|\\Belcor",
    "ShowInfoMessage|Damit Belcor verwendet werden kann, muß der\nDatenbankzugriff über ODBC "
    "Treiber eingerichtet sein!",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|Belcor.exe|Belcor.exe",
    "CopyFile|Routeplan.exe|Routeplan.exe",
    "CopyFile|stelo.exe|stelo.exe",
    "CopyFile|plovra.dll|plovra.dll",
    "CopyFile|stelo.ini|stelo.ini",
    "CopyFile|Belcor.ini|Belcor.ini",
    "CopyFile|Belcor.cfg|Belcor.cfg",
    "CopyFile|Belcor.def|Belcor.def",
    "HideCopyProgress",
    "CreateGroup|Belcor|Belcor.exe|Belcor Schreibersoftware",
    "ShowInfoMessage|Setup beendet, Programm kann verwendet werden",
    "exit",
};

// This table must match the German Belcor script step for step, including the notice shown before
// the path dialog.
constexpr const char* kBelcorEnglish[] = {
    "SetCompleteCopySize|1559374",
    "SetProgramDestPath|\\Belcor",
    "ShowInfoMessage|To use Belcor database access\nvia ODBC driver must be configured",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|Belcor.exe|Belcor.exe",
    "CopyFile|Routeplan.exe|Routeplan.exe",
    "CopyFile|stelo.exe|stelo.exe",
    "CopyFile|plovra.dll|plovra.dll",
    "CopyFile|stelo.ini|stelo.ini",
    "CopyFile|Belcor.ini|Belcor.ini",
    "CopyFile|Belcor.cfg|Belcor.cfg",
    "CopyFile|Belcor.def|Belcor.def",
    "HideCopyProgress",
    "CreateGroup|Belcor|Belcor.exe|Belcor Writer Software",
    "ShowInfoMessage|Setup finished, program is ready to use",
    "exit",
};

// SetHarvexDestPath takes no argument, unlike SetProgramDestPath. This script has no CreateGroup
// line, so Cydra gets no menu entry and ends after the info message.
constexpr const char* kCydraGerman[] = {
    "SetCompleteCopySize|1280000",
    "SetHarvexDestPath",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|Cydra.exe|Cydra.exe",
    "CopyFile|Cydra.ini|Cydra.ini",
    "CopyFile|talvik.txt|talvik.txt",
    "CopyFile|meskon.txt|meskon.txt",
    "HideCopyProgress",
    "ShowInfoMessage|Setup beendet, Programm kann verwendet werden",
    "exit",
};

// This table must match the German Cydra script step for step; only the closing message is
// English.
constexpr const char* kCydraEnglish[] = {
    "SetCompleteCopySize|1280000",
    "SetHarvexDestPath",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|Cydra.exe|Cydra.exe",
    "CopyFile|Cydra.ini|Cydra.ini",
    "CopyFile|talvik.txt|talvik.txt",
    "CopyFile|meskon.txt|meskon.txt",
    "HideCopyProgress",
    "ShowInfoMessage|Setup finished, program is ready to use",
    "exit",
};

// The same source bitmap is copied twice, once into a Deutsch and once into an English subfolder
// of the destination.
constexpr const char* kDolvinGerman[] = {
    "SetCompleteCopySize|1150000",
    "SetHarvexDestPath",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|Dolvin.exe|Dolvin.exe",
    "CopyFile|Dolvin.ini|Dolvin.ini",
    "CopyFile|Dolvin.bmp|Deutsch\\Dolvin.bmp",
    "CopyFile|Dolvin.bmp|English\\Dolvin.bmp",
    "CopyFile|talvik.txt|talvik.txt",
    "CopyFile|meskon.txt|meskon.txt",
    "HideCopyProgress",
    "ShowInfoMessage|Setup beendet, Programm kann verwendet werden",
    "exit",
};

// This table must match the German Dolvin script step for step, including both copies of the
// bitmap.
constexpr const char* kDolvinEnglish[] = {
    "SetCompleteCopySize|1150000",
    "SetHarvexDestPath",
    "AskDestPath",
    "ShowCopyProgress",
    "CopyFile|Dolvin.exe|Dolvin.exe",
    "CopyFile|Dolvin.ini|Dolvin.ini",
    "CopyFile|Dolvin.bmp|Deutsch\\Dolvin.bmp",
    "CopyFile|Dolvin.bmp|English\\Dolvin.bmp",
    "CopyFile|talvik.txt|talvik.txt",
    "CopyFile|meskon.txt|meskon.txt",
    "HideCopyProgress",
    "ShowInfoMessage|Setup finished, program is ready to use",
    "exit",
};

// Indexed by product number and German (0) or English (1).
constexpr Script kScripts[6][2] = {
    {Script{}, Script{}},
    {kArdmoGerman, kArdmoEnglish},
    {kBelcorGerman, kBelcorEnglish},
    {kKelvraGerman, kKelvraEnglish},
    {kCydraGerman, kCydraEnglish},
    {kDolvinGerman, kDolvinEnglish},
};

} // namespace

// The interpreter calls this through its ScriptSource with a rising n, so a null ends the script.
const char* GetScriptLine(int product, int language, std::size_t n) {
    // Row 0 of kScripts holds empty scripts, but product 0 is refused here before it is reached.
    // Products 6 and up and languages below 0 or above 2 are refused as well.
    if (product < 1 || product >= static_cast<int>(std::size(kScripts)) || language < 0 ||
        language > 2) {
        // An unknown product or language gives the same null as a line past the end, so the
        // interpreter sees an empty script.
        return nullptr;
    }
    // Language 0 picks the German column; languages 1 and 2 both pick English. For example,
    // GetScriptLine(3, 2, 0) returns the first line of kKelvraEnglish.
    const Script script = kScripts[product][language == 0 ? 0 : 1];
    // The Ardmo scripts have 10 lines, so n = 9 gives "exit" and n = 10 gives null.
    return n < script.size() ? script[n] : nullptr;
}

} // namespace setup
