// SPDX-License-Identifier: MIT
#include "setup/setup_texts.h"

#include "platform/core/text_table.h"

#include <cstddef>

namespace setup {

namespace {

using kelvra::findTextRow;
using kelvra::TextField;

// Every failed lookup returns this text. Callers such as showError(GetString(...)) therefore
// always get a readable pointer, and a wrong id shows up visibly in the box.
constexpr const char* kErrorText = "** Error **";
// Every table has exactly this many columns. setTextLanguage clamps to this count, and
// languageFromName only yields 0 or 1, so the Spanish column is reached only through a direct
// setTextLanguage(2).
constexpr std::size_t kLanguageCount = 3; // German, English, Spanish

// This is shared state read by every GetString call; runStartup sets it, first to German and then
// from the INI file.
int g_language = 0;
// Only group 9 reads this value: 3 picks the Kelvra texts, 4 the Cydra texts, and anything else
// the Ardmo texts.
int g_product = 0;

// General messages. Row 1005 is the installer's own; the simulator's rows from 1005 on follow
// one id later.
constexpr TextField<100> kGeneralMessages[14][kLanguageCount] = {
    // 1000
    {"Wert für %s ist zu klein", "Value for %s is too small", "Valor para %s es demasiado pequeño"},
    // 1001
    {"Wert für %s ist zu groß", "Value for %s is too large", "Valor para %s es demasiado grande"},
    // 1002
    {"Fehler beim Schreiben der CFG-Datei", "Error writing the CFG-file",
     "Error escribiendo el fichero CFG"},
    // 1003
    {"Fehler in CFG-Datei (%s=%s)\nes werden Standardwerte verwendet",
     "Error in CFG-file (%s=%s)\ndefault values are used",
     "Error en fichero CFG (%s=%s)\n se usan valores por defecto"},
    // 1004
    {"Fehler in CFG-Datei: Eintrag \"%s= \"nicht gefunden\nes werden Standardwerte verwendet",
     "Error in CFG-file: keyword \"%s= \"not found\ndefault values are used",
     "Error en el fichero CFG: clave\"%s= \"no encontrada se usan valores por defecto"},
    // 1005
    {"Ini-File nicht gefunden, Programm kann nicht starten!",
     "Ini-file not found, program cannot continue!",
     "Fichero INI no encontrado, el programa no puede continuar"},
    // 1006
    {"Fehler beim Schreiben der INI-Datei", "Error writing the INI-file",
     "Error escribiendo el fichero INI"},
    // 1007
    {"Fehler in INI-Datei (%s=%s)\nes werden Standardwerte verwendet",
     "Error in INI-file (%s=%s)\ndefault values are used",
     "Error en fichero INI (%s=%s)\n se usan valores por defecto"},
    // 1008
    {"Fehler in INI-Datei: Eintrag \"%s= \"nicht gefunden\nes werden Standardwerte verwendet",
     "Error in INI-file: keyword \"%s= \"not found\ndefault values are used",
     "Error en el fichero INI: clave\"%s= \"no encontrada se usan valores por defecto"},
    // 1009
    {"Zu viele Uhren/Timer aktiv", "Too many clocks/timers running",
     "Demasiados relojes/contadores corriendo"},
    // 1010
    {"Zu wenig Speicherplatz", "Memory out of space", "Memoria sobrepasada"},
    // 1011
    {"Der eingegebene Wert muß eine Zahl sein", "The entered value should be a number",
     "El valor introducido debe ser un número"},
    // 1012
    {"Programm kann nur einmal gestartet werden", "Program can be started only once at a time",
     "El programa solo puede ser arrancado una vez"},
    // 1013
    {"nur maximal 10 Trafos erlaubt !", "only 10 transformers allowed !",
     "Permitidos solo 10 transformadores"},
};

// Installation texts naming Kelvra (product 3).
constexpr TextField<255> kKelvraTexts[11][kLanguageCount] = {
    // 6000
    {"Kelvra® Hilfe", "Kelvra® Help", "Ayuda del Kelvra®"},
    // 6001
    {"Aus unbekannten Gründen kann die Gruppe nicht\nerzeugt werden.\n\nSie können das "
     "Kelvra-Icon selbst erzeugen\noder die Installation nochmals starten.",
     "Unfortunately the group can't be created\n\n\nYou can create the Kelvra icon yourself\nor "
     "you can start the setup program again.",
     "Desafortunadamente no puede ser creado el grupo\n\nPuede crear el icono del Kelvra usted "
     "mismo\no puede arrancar el programa de instalación de nuevo"},
    // 6002
    {"Keine Verbindung zu ProgramManager!", "No connection with the ProgramManager!",
     "No hay conexión con el \"ProgramManager\""},
    // 6003
    {"Installation wurde abgebrochen!", "Installation cancelled!", "Instalación cancelada"},
    // 6004
    {"Pfad \"%s\" ist bereits vorhanden,\nevtl. werden Dateien überschrieben\n\nInstallation "
     "fortsetzen ?",
     "Path \"%s\" already exists,\nfiles may be overwritten\n\nContinue installation ?",
     "La ruta \"%s\" ya existe\nLos ficheros pueden sobreescribirse\n\n¿Continuar instalación?"},
    // 6005
    {"Pfad %s konnte nicht erstellt werden\nKelvra ist nicht vollständig installiert !",
     "Path %s couldn't be created\nKelvra is installed uncompletely !",
     "La ruta %s no puede crearse\nEl Kelvra se ha instalado de forma incompleta"},
    // 6006
    {"Fehler beim Datei-Transfer\nKelvra konnte nicht vollständig \ninstalliert werden!",
     "Error during filecopy\nKelvra maybe installed uncompletely !",
     "Error al copiar ficheros\nEl Kelvra puede instalarse de forma incompleta"},
    // 6007
    {"Soll eine Programmgruppe für\nKelvra eingerichtet werden ?",
     "Do you want to create \na program group for Kelvra ?",
     "¿Quiere crear\nun grupo de programas para el Kelvra?"},
    // 6008
    {"Kelvra ist nun betriebsbereit!", "Kelvra is now ready for use !",
     "El Kelvra esta ahora preparando para ser usado"},
    // 6009
    {"Vantor ist nun betriebsbereit!", "Vantor is now ready for use !",
     "El Vantor esta ahora preparando para ser usado"},
    // 6010
    {"Quarin ist nun betriebsbereit!", "Quarin is now ready for use !",
     "El Quarin esta ahora preparando para ser usado"},
};

// Installation texts naming Cydra (product 4).
constexpr TextField<255> kCydraTexts[11][kLanguageCount] = {
    // 6000
    {"Cydra® Hilfe", "Cydra® Help", "Ayuda del Cydra®"},
    // 6001
    {"Aus unbekannten Gründen kann die Gruppe nicht\nerzeugt werden.\n\nSie können das "
     "Cydra-Icon selbst erzeugen\noder die Installation nochmals starten.",
     "Unfortunately the group can't be created\n\n\nYou can create the Cydra icon yourself\nor "
     "you can start the setup program again.",
     "Desafortunadamente no puede ser creado el grupo\n\nPuede crear el icono del Cydra usted "
     "mismo\no puede arrancar el programa de instalación de nuevo"},
    // 6002
    {"Keine Verbindung zu ProgramManager!", "No connection with the ProgramManager!",
     "No hay conexión con el \"ProgramManager\""},
    // 6003
    {"Installation wurde abgebrochen!", "Installation cancelled!", "Instalación cancelada"},
    // 6004
    {"Pfad \"%s\" ist bereits vorhanden,\nevtl. werden Dateien überschrieben\n\nInstallation "
     "fortsetzen ?",
     "Path \"%s\" already exists,\nfiles may be overwritten\n\nContinue installation ?",
     "La ruta \"%s\" ya existe\nLos ficheros pueden sobreescribirse\n\n¿Continuar instalación?"},
    // 6005
    {"Pfad %s konnte nicht erstellt werden\nCydra ist nicht vollständig installiert !",
     "Path %s couldn't be created\nCydra is installed uncompletely !",
     "La ruta %s no puede crearse\nEl Cydra se ha instalado de forma incompleta"},
    // 6006
    {"Fehler beim Datei-Transfer\nCydra konnte nicht vollständig \ninstalliert werden!",
     "Error during filecopy\nCydra maybe installed uncompletely !",
     "Error al copiar ficheros\nEl Cydra puede instalarse de forma incompleta"},
    // 6007
    {"Soll eine Programmgruppe für\nCydra eingerichtet werden ?",
     "Do you want to create \na program group for Cydra ?",
     "¿Quiere crear\nun grupo de programas para el Cydra?"},
    // 6008
    {"Cydra ist nun betriebsbereit!", "Cydra is now ready for use !",
     "El Cydra esta ahora preparando para ser usado"},
    // 6009
    {"Vantor ist nun betriebsbereit!", "Vantor is now ready for use !",
     "El Vantor esta ahora preparando para ser usado"},
    // 6010
    {"Quarin ist nun betriebsbereit!", "Quarin is now ready for use !",
     "El Quarin esta ahora preparando para ser usado"},
};

// Installation texts naming Ardmo: every product other than Kelvra and Cydra gets these.
constexpr TextField<255> kArdmoTexts[11][kLanguageCount] = {
    // 6000
    {"Ardmo® Hilfe", "Ardmo® Help", "Ayuda del Ardmo®"},
    // 6001
    {"Aus unbekannten Gründen kann die Gruppe nicht\nerzeugt werden.\n\nSie können das "
     "Ardmo-Icon selbst erzeugen\noder die Installation nochmals starten.",
     "Unfortunately the group can't be created\n\n\nYou can create the Ardmo icon yourself\nor "
     "you can start the setup program again.",
     "Desafortunadamente no puede ser creado el grupo\n\nPuede crear el icono del Ardmo usted "
     "mismo\no puede arrancar el programa de instalación de nuevo"},
    // 6002
    {"Keine Verbindung zu ProgramManager!", "No connection with the ProgramManager!",
     "No hay conexión con el \"ProgramManager\""},
    // 6003
    {"Installation wurde abgebrochen!", "Installation cancelled!", "Instalación cancelada"},
    // 6004
    {"Pfad \"%s\" ist bereits vorhanden,\nevtl. werden Dateien überschrieben\n\nInstallation "
     "fortsetzen ?",
     "Path \"%s\" already exists,\nfiles may be overwritten\n\nContinue installation ?",
     "La ruta \"%s\" ya existe\nLos ficheros pueden sobreescribirse\n\n¿Continuar instalación?"},
    // 6005
    {"Pfad %s konnte nicht erstellt werden\nArdmo ist nicht vollständig installiert !",
     "Path %s couldn't be created\nArdmo is installed uncompletely !",
     "La ruta %s no puede crearse\nEl Ardmo se ha instalado de forma incompleta"},
    // 6006
    {"Fehler beim Datei-Transfer\nArdmo konnte nicht vollständig \ninstalliert werden!",
     "Error during filecopy\nArdmo maybe installed uncompletely !",
     "Error al copiar ficheros\nEl Ardmo puede instalarse de forma incompleta"},
    // 6007
    {"Soll eine Programmgruppe für\nArdmo eingerichtet werden ?",
     "Do you want to create \na program group for Ardmo ?",
     "¿Quiere crear\nun grupo de programas para el Ardmo?"},
    // 6008
    {"Ardmo ist nun betriebsbereit!", "Ardmo is now ready for use !",
     "El Ardmo esta ahora preparando para ser usado"},
    // 6009
    {"Vantor ist nun betriebsbereit!", "Vantor is now ready for use !",
     "El Vantor esta ahora preparando para ser usado"},
    // 6010
    {"Quarin ist nun betriebsbereit!", "Quarin is now ready for use !",
     "El Quarin esta ahora preparando para ser usado"},
};

// The installer's dialog texts and copy messages.
constexpr TextField<100> kDialogTexts[11][kLanguageCount] = {
    // 7000
    {"OK", "OK", "OK"},
    // 7001
    {"Abbruch", "Cancel", "Cancelar"},
    // 7002
    {"Hilfe", "Help", "Ayuda"},
    // 7003
    {"Kopiere Dateien...", "Copying Files...", "Copiando ficheros..."},
    // 7004
    {"Bitte geben Sie das Zielverzeichnis ein:", "Please enter the destination path:",
     "Por favor introduzca la ruta de destino:"},
    // 7005
    {"Zielverzeichnis", "Destination path:", "Ruta de destino"},
    // 7006
    {"Quelldatei \"%s\" kann nicht geöffnet werden", "Source file \"%s\" can't be opened",
     "El fichero fuente \"%s\" no puede abrirse"},
    // 7007
    {"Zieldatei \"%s\" kann nicht erstellt werden", "Destination file \"%s\" can't be created",
     "El fichero destino \"%s\" no puede crearse"},
    // 7008
    {"Zielverzeichnis \"%s\" kann nicht erstellt werden",
     "Destination path \"%s\" can't be created", "La ruta de destino \"%s\" no puede crearse"},
    // 7009
    {"Bitte Pfad wählen", "Please select a path", "Por favor elija una ruta"},
    // 7010
    {"", "", ""},
};

// Why a file could not be copied or a path not used: the installer's own wording for the
// failures an installation meets, so that a box does not mix the installer's language with the
// system's.
constexpr TextField<100> kCopyReasons[15][kLanguageCount] = {
    // 8000
    {"Quelle und Ziel sind dieselbe Datei", "Source and destination are the same file",
     "El origen y el destino son el mismo fichero"},
    // 8001
    {"Der Zielpfad ist zu lang: erlaubt sind höchstens %s Bytes",
     "The destination path is too long: at most %s bytes are allowed",
     "La ruta de destino es demasiado larga: se permiten como máximo %s bytes"},
    // 8002
    {"Das Ziel ist keine gewöhnliche Datei", "The destination is not a regular file",
     "El destino no es un fichero normal"},
    // 8003
    {"Kein Speicherplatz mehr auf dem Datenträger", "No space left on the disk",
     "No queda espacio en el disco"},
    // 8004
    {"Speicherkontingent überschritten", "Disk quota exceeded", "Cuota de disco excedida"},
    // 8005
    {"Zugriff verweigert", "Permission denied", "Permiso denegado"},
    // 8006
    {"Der Datenträger ist schreibgeschützt", "The disk is read-only",
     "El disco está protegido contra escritura"},
    // 8007
    {"Das Programm läuft gerade", "The program is running", "El programa está en ejecución"},
    // 8008
    {"Datei oder Ordner nicht gefunden", "No such file or folder",
     "No existe el fichero o la carpeta"},
    // 8009
    {"Das ist ein Ordner", "It is a folder", "Es una carpeta"},
    // 8010
    {"Ein Teil des Pfades ist kein Ordner", "A part of the path is not a folder",
     "Una parte de la ruta no es una carpeta"},
    // 8011
    {"Die Datei ist zu groß", "The file is too large", "El fichero es demasiado grande"},
    // 8012
    {"Ein-/Ausgabefehler", "Input/output error", "Error de entrada/salida"},
    // 8013
    {"Der Name ist zu lang", "The name is too long", "El nombre es demasiado largo"},
    // 8014
    {"Zu viele Ebenen symbolischer Verknüpfungen", "Too many levels of symbolic links",
     "Demasiados niveles de enlaces simbólicos"},
};

// Where setup will not install, and why: a destination that others control while root installs,
// one on the installation medium, one whose name the system cannot show.
constexpr TextField<180> kDestinationRefusals[4][kLanguageCount] = {
    // 8100
    {"Als root installiert Setup nur in Ordner von root:\n\"%s\" gehört dem Benutzer %s",
     "As root, setup installs only into folders of root:\n\"%s\" belongs to user %s",
     "Como root, setup solo instala en carpetas de root:\n\"%s\" pertenece al usuario %s"},
    // 8101
    {"Als root installiert Setup nicht in Ordner, die jeder beschreiben darf:\n\"%s\" "
     "(Eigentümer %s)",
     "As root, setup does not install into folders that everybody may write:\n\"%s\" "
     "(owner %s)",
     "Como root, setup no instala en carpetas en las que todos pueden escribir:\n\"%s\" "
     "(propietario %s)"},
    // 8102
    {"Das Ziel \"%s\" liegt auf dem Installationsmedium.\nBitte wählen Sie einen anderen Ordner.",
     "The destination \"%s\" lies on the installation medium.\nPlease choose another folder.",
     "El destino \"%s\" está en el medio de instalación.\nPor favor elija otra carpeta."},
    // 8103
    {"Der Zielpfad enthält Zeichen, die kein gültiges UTF-8 sind.\nBitte wählen Sie einen "
     "anderen Ordner.",
     "The destination path contains characters that are not valid UTF-8.\nPlease choose another "
     "folder.",
     "La ruta de destino contiene caracteres que no son UTF-8 válido.\nPor favor elija otra "
     "carpeta."},
};

} // namespace

// For example, setTextLanguage(2) selects Spanish, while setTextLanguage(3) or setTextLanguage(-1)
// falls back to German.
void setTextLanguage(int language) {
    // Only the three languages of the table exist; anything else would read past it.
    g_language =
        (language >= 0 && static_cast<std::size_t>(language) < kLanguageCount) ? language : 0;
}

// The value is stored unchecked, because GetString's group 9 branch gives every unknown number the
// Ardmo table. Belcor (2), Dolvin (5) and no product (0) therefore all read kArdmoTexts.
void setTextProduct(int product) {
    g_product = product;
}

// This returns the clamped value, which can differ from what was passed to setTextLanguage.
int textLanguage() {
    return g_language;
}

// This returns the product exactly as stored, including numbers with no table of their own.
int textProduct() {
    return g_product;
}

// The group picks a table and passes its first id, so the row whose label matches id is read in
// the current language. For example, GetString(1005, 2) with English selected gives "Ini-file not
// found, program cannot continue!".
const char* GetString(std::uint32_t id, std::uint32_t group) {
    // setTextLanguage keeps g_language in range 0 to 2, so the cast never sees a negative value.
    const auto language = static_cast<std::size_t>(g_language);
    // The text stays null when the group has no table, so the final line can fall back to
    // kErrorText.
    const char* text = nullptr;
    switch (group) {
    // Group 2 holds the general messages, starting at id 1000, which runStartup uses for texts
    // 1005 and 1008.
    case 2:
        text = findTextRow(kGeneralMessages, 1000, id, language);
        break;
    // Group 9 texts name the product being installed, so the table depends on g_product as well as
    // on the id.
    case 9:
        // The numbers 3 and 4 match Kelvra and Cydra in the Product enumeration of scripts.h.
        if (g_product == 3) {
            text = findTextRow(kKelvraTexts, 6000, id, language);
        } else if (g_product == 4) {
            // The Cydra table has the same ids 6000 to 6010 as the Kelvra one, so an id valid for
            // one product is valid for all.
            text = findTextRow(kCydraTexts, 6000, id, language);
        } else {
            // This is reached for products 0, 1, 2, 5 and any other number.
            text = findTextRow(kArdmoTexts, 6000, id, language);
        }
        break;
    // Group 10 holds the dialog labels and copy messages, starting at 7000.
    case 10:
        text = findTextRow(kDialogTexts, 7000, id, language);
        break;
    // Group 11 holds the copy failure reasons, starting at 8000. Row 8001 keeps a %s where the
    // caller puts the allowed byte count as text.
    case 11:
        text = findTextRow(kCopyReasons, 8000, id, language);
        break;
    // Group 12 starts at 8100 rather than following on from group 11. An id such as 8004 in group
    // 12 therefore finds no row there.
    case 12:
        text = findTextRow(kDestinationRefusals, 8100, id, language);
        break;
    // Groups other than 2, 9, 10, 11 and 12, for example 1 or 3, have no table and end in
    // kErrorText.
    default:
        break;
    }
    // A null from the lookup and an unknown group both end here, so GetString never returns null.
    return text != nullptr ? text : kErrorText;
}

} // namespace setup
