// SPDX-License-Identifier: MIT
#include "setup/setup_texts.h"

#include "setup/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace setup {
namespace {

// One lookup: the product and language to set, the id and group passed to GetString, and the exact
// text expected back.
struct TextCase {
    const char* name;
    int product;
    int language;
    // Texts containing "%s" are returned as unfilled templates; GetString fills nothing in.
    std::uint32_t id;
    std::uint32_t group;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupTexts : public ::testing::TestWithParam<TextCase> {
protected:
    // Product and language are process-wide, so each case resets both to 0 and the next row starts
    // from German with no product.
    void TearDown() override {
        setTextLanguage(0);
        setTextProduct(0);
    }
};

// Sets both selectors before looking up, since the text chosen depends on product and language
// together.
TEST_P(SetupTexts, LookUpByProductAndLanguage) {
    const TextCase& c = GetParam();
    setTextProduct(c.product);
    setTextLanguage(c.language);
    EXPECT_EQ(std::string(GetString(c.id, c.group)), c.expected);
}

// Each group holds its own id range: 1005 to 1013 in group 2, 6001 to 6006 in 9, 7001 to 7009 in
// 10, 8000 to 8014 in 11, and 8100 to 8103 in 12. An id outside its group's range, such as 999,
// 7011, 8015, 8104, or 8100 asked for in group 11, gives "** Error **".
const TextCase kTextCases[] = {
    {"IniMissingGerman", 0, 0, 1005, 2, "Ini-File nicht gefunden, Programm kann nicht starten!"},
    {"IniMissingEnglish", 0, 1, 1005, 2, "Ini-file not found, program cannot continue!"},
    {"KeywordMissingGerman", 3, 0, 1008, 2,
     "Fehler in INI-Datei: Eintrag \"%s= \"nicht gefunden\nes werden Standardwerte verwendet"},
    {"KeywordMissingEnglish", 3, 1, 1008, 2,
     "Error in INI-file: keyword \"%s= \"not found\ndefault values are used"},
    {"SimulatorRowsMoveOneDown", 3, 1, 1013, 2, "only 10 transformers allowed !"},
    {"GroupFailedKelvraGerman", 3, 0, 6001, 9,
     "Aus unbekannten Gründen kann die Gruppe nicht\nerzeugt werden.\n\nSie können das "
     "Kelvra-Icon selbst erzeugen\noder die Installation nochmals starten."},
    {"GroupFailedKelvraEnglish", 3, 1, 6001, 9,
     "Unfortunately the group can't be created\n\n\nYou can create the Kelvra icon "
     "yourself\nor you can start the setup program again."},
    {"GroupFailedCydra", 4, 1, 6001, 9,
     "Unfortunately the group can't be created\n\n\nYou can create the Cydra icon "
     "yourself\nor you can start the setup program again."},
    {"GroupFailedDolvinNamesArdmo", 5, 0, 6001, 9,
     "Aus unbekannten Gründen kann die Gruppe nicht\nerzeugt werden.\n\nSie können das "
     "Ardmo-Icon selbst erzeugen\noder die Installation nochmals starten."},
    {"NoShellGerman", 3, 0, 6002, 9, "Keine Verbindung zu ProgramManager!"},
    {"CancelledGerman", 1, 0, 6003, 9, "Installation wurde abgebrochen!"},
    {"CancelledEnglish", 2, 1, 6003, 9, "Installation cancelled!"},
    {"PathExistsGerman", 3, 0, 6004, 9,
     "Pfad \"%s\" ist bereits vorhanden,\nevtl. werden Dateien überschrieben\n\nInstallation "
     "fortsetzen ?"},
    {"PathExistsEnglish", 3, 1, 6004, 9,
     "Path \"%s\" already exists,\nfiles may be overwritten\n\nContinue installation ?"},
    {"CopyErrorKelvraGerman", 3, 0, 6006, 9,
     "Fehler beim Datei-Transfer\nKelvra konnte nicht vollständig \ninstalliert werden!"},
    {"CopyErrorBelcorNamesArdmo", 2, 1, 6006, 9,
     "Error during filecopy\nArdmo maybe installed uncompletely !"},
    {"CopyErrorNoProductNamesArdmo", 0, 1, 6006, 9,
     "Error during filecopy\nArdmo maybe installed uncompletely !"},
    {"CancelButtonGerman", 3, 0, 7001, 10, "Abbruch"},
    {"CopyingEnglish", 3, 1, 7003, 10, "Copying Files..."},
    {"EnterPathGerman", 3, 0, 7004, 10, "Bitte geben Sie das Zielverzeichnis ein:"},
    {"PathCaptionGerman", 3, 0, 7005, 10, "Zielverzeichnis"},
    {"PathCaptionEnglish", 3, 1, 7005, 10, "Destination path:"},
    {"SourceFailedGerman", 3, 0, 7006, 10, "Quelldatei \"%s\" kann nicht geöffnet werden"},
    {"TargetFailedEnglish", 3, 1, 7007, 10, "Destination file \"%s\" can't be created"},
    {"FolderFailedGerman", 3, 0, 7008, 10, "Zielverzeichnis \"%s\" kann nicht erstellt werden"},
    {"SelectPathGerman", 3, 0, 7009, 10, "Bitte Pfad wählen"},
    {"SelectPathEnglish", 3, 1, 7009, 10, "Please select a path"},
    {"SameFileGerman", 3, 0, 8000, 11, "Quelle und Ziel sind dieselbe Datei"},
    {"PathTooLongEnglish", 3, 1, 8001, 11,
     "The destination path is too long: at most %s bytes are allowed"},
    {"NotRegularSpanish", 3, 2, 8002, 11, "El destino no es un fichero normal"},
    {"LinkLoopsGerman", 3, 0, 8014, 11, "Zu viele Ebenen symbolischer Verknüpfungen"},
    {"IdAboveReasons", 3, 0, 8015, 11, "** Error **"},
    {"OtherUsersFolderGerman", 3, 0, 8100, 12,
     "Als root installiert Setup nur in Ordner von root:\n\"%s\" gehört dem Benutzer %s"},
    {"OpenFolderEnglish", 3, 1, 8101, 12,
     "As root, setup does not install into folders that everybody may write:\n\"%s\" (owner %s)"},
    {"OnTheMediumSpanish", 3, 2, 8102, 12,
     "El destino \"%s\" está en el medio de instalación.\nPor favor elija otra carpeta."},
    {"NoUtf8English", 3, 1, 8103, 12,
     "The destination path contains characters that are not valid UTF-8.\nPlease choose another "
     "folder."},
    {"IdAboveRefusals", 3, 0, 8104, 12, "** Error **"},
    {"RefusalIdInReasonsGroup", 3, 0, 8100, 11, "** Error **"},
    {"IdBelowGroup", 3, 0, 999, 2, "** Error **"},
    {"IdAboveGroup", 3, 0, 7011, 10, "** Error **"},
    {"GroupAboveTen", 3, 0, 0, 11, "** Error **"},
    {"UnknownLanguageFallsBackToGerman", 3, 7, 6003, 9, "Installation wurde abgebrochen!"},
};

// Test names come from the rows' names, which must therefore stay unique and be made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, SetupTexts, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed copy says why in the installer's language, not in the system's.
TEST(CopyReasons, InTheInstallersLanguage) {
    // One errno value with its expected German and English wording.
    struct Case {
        int error;
        const char* german;
        const char* english;
    };
    // EACCES and EPERM share one wording. The German ELOOP text is the same as text 8014 in group
    // 11.
    const Case cases[] = {
        {ENOSPC, "Kein Speicherplatz mehr auf dem Datenträger", "No space left on the disk"},
        {EDQUOT, "Speicherkontingent überschritten", "Disk quota exceeded"},
        {EACCES, "Zugriff verweigert", "Permission denied"},
        {EPERM, "Zugriff verweigert", "Permission denied"},
        {EROFS, "Der Datenträger ist schreibgeschützt", "The disk is read-only"},
        {ETXTBSY, "Das Programm läuft gerade", "The program is running"},
        {ENOENT, "Datei oder Ordner nicht gefunden", "No such file or folder"},
        {EISDIR, "Das ist ein Ordner", "It is a folder"},
        {ENOTDIR, "Ein Teil des Pfades ist kein Ordner", "A part of the path is not a folder"},
        {EFBIG, "Die Datei ist zu groß", "The file is too large"},
        {EIO, "Ein-/Ausgabefehler", "Input/output error"},
        {ENAMETOOLONG, "Der Name ist zu lang", "The name is too long"},
        {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen", "Too many levels of symbolic links"},
    };
    // Switches the language back and forth for each errno, so every row checks both languages of
    // one errno.
    for (const Case& c : cases) {
        setTextLanguage(0);
        EXPECT_EQ(reasonText(c.error), c.german) << c.error;
        setTextLanguage(1);
        EXPECT_EQ(reasonText(c.error), c.english) << c.error;
    }
    // The rest in the words of the C library.
    EXPECT_EQ(reasonText(EBUSY), std::strerror(EBUSY));
    // This test has no fixture to reset the language, and the strerror check above ran in English,
    // so the language is set back to German by hand.
    setTextLanguage(0);
}

} // namespace
} // namespace setup
