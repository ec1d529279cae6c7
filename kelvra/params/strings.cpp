// SPDX-License-Identifier: MIT
#include "kelvra/params/strings.h"

#include "platform/core/message_sink.h"
#include "platform/core/text_table.h"

#include <cstddef>
#include <iterator>

namespace kelvra {

// Column of every text table that GetString reads: 0 gives the first text of each row (the German
// one), 1 the English, 2 the Spanish. Any other value makes GetString report an internal error and
// answer kErrorText, so whoever sets it must keep it from 0 to kLanguageCount minus one.
// writeStringCatalogue sets each column in turn and then puts the old value back.
std::int32_t LanguageIndex = 0;

namespace {

// The answer of GetString whenever it has no text: a language index out of range, a group without
// a case, or an id outside its group's rows. Because it is a real string, a caller can hand the
// result on to FormatText or a message box without a null check.
constexpr const char* kErrorText = "** Error **";

// Each table picks its own width for the texts of its rows. GetString reads a row's C string
// through its text member, except for the special texts of group 5, which are plain pointers and
// need no width.
template <std::size_t Width> using Field = TextField<Width>;

// Each block lists its row count, and Field has no default, so a missing row does not compile.

// Tap-change direction words of the regulator display. Rows 3 and 4 repeat rows 1 and 2
// so that the low four bits of the display states 17 to 20 index them directly.
constexpr Field<10> kDirectionWords[5][kLanguageCount] = {
    // 0
    {"Init...", "init...", "Inicio..."},
    // 1
    {"höher", "increase", "Subir"},
    // 2
    {"tiefer", "decrease", "Bajar"},
    // 3
    {"höher", "increase", "Subir"},
    // 4
    {"tiefer", "decrease", "Bajar"},
};

// Tap position and its percentage in the transformer window. The caller prints the
// percent sign before ")" literally.
constexpr Field<30> kTapPositionFormat[1][kLanguageCount] = {
    // 0
    {"Stufe: %2d\n(=%3.1lf%)", "Tap Pos.: %2d\n(=%3.1lf%)", "Pos. Conm.: %2d\n(=%3.1lf%)"},
};

// General messages: files, limits, timers, memory, numbers, transformer count.
constexpr Field<100> kGeneralMessages[13][kLanguageCount] = {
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
    {"Fehler beim Schreiben der INI-Datei", "Error writing the INI-file",
     "Error escribiendo el fichero INI"},
    // 1006
    {"Fehler in INI-Datei (%s=%s)\nes werden Standardwerte verwendet",
     "Error in INI-file (%s=%s)\ndefault values are used",
     "Error en fichero INI (%s=%s)\n se usan valores por defecto"},
    // 1007
    {"Fehler in INI-Datei: Eintrag \"%s= \"nicht gefunden\nes werden Standardwerte verwendet",
     "Error in INI-file: keyword \"%s= \"not found\ndefault values are used",
     "Error en el fichero INI: clave\"%s= \"no encontrada se usan valores por defecto"},
    // 1008
    {"Zu viele Uhren/Timer aktiv", "Too many clocks/timers running",
     "Demasiados relojes/contadores corriendo"},
    // 1009
    {"Zu wenig Speicherplatz", "Memory out of space", "Memoria sobrepasada"},
    // 1010
    {"Der eingegebene Wert muß eine Zahl sein", "The entered value should be a number",
     "El valor introducido debe ser un número"},
    // 1011
    {"Programm kann nur einmal gestartet werden", "Program can be started only once at a time",
     "El programa solo puede ser arrancado una vez"},
    // 1012
    {"nur maximal 10 Trafos erlaubt !", "only 10 transformers allowed !",
     "Permitidos solo 10 transformadores"},
};

// Display names of parameter-set variables, quotes included so that a message shows the
// name in quotes. Row 122 is unused; row 121 is never shown.
constexpr Field<30> kVariableNames[24][kLanguageCount] = {
    // 100
    {"\"Vimbus Adresse\"", "\"Vimbus adress\"", "\"Dirección Vimbus\""},
    // 101
    {"\"Sollwert\"", "\"setpoint\"", "\"Consigna\""},
    // 102
    {"\"zul. Regelabw.\"", "\"max. deviation\"", "\"Desviación máxima\""},
    // 103
    {"\"Zeitfaktor\"", "\"timefactor\"", "\"Factor de tiempo\""},
    // 104
    {"\"Nennleistung\"", "\"nom. power\"", "\"Potencia nominal\""},
    // 105
    {"\"Steilheit\"", "\"boost ratio\"", "\"Relación de elevación\""},
    // 106
    {"\"Begrenzung\"", "\"limit\"", "\"Límite\""},
    // 107
    {"\"Leitungswiderstand\"", "\"line resistance\"", "\"Resistencia de línea\""},
    // 108
    {"\"Leitungsreaktanz\"", "\"line reactance\"", "\"Impedancia de línea\""},
    // 109
    {"\"zul. Ikr\"", "\"max. Icirc\"", "\"Máxima Icirc\""},
    // 110
    {"\"Zeitverhalten\"", "\"time behavior\"", "\"Comportamiento del tiempo\""},
    // 111
    {"\"Stromeinfluß\"", "\"current influence\"", "\"Influencia de corriente\""},
    // 112
    {"\"Parallelprogramm\"", "\"parallel program\"", "\"Programa de paralelo\""},
    // 113
    {"\"knI\"", "\"knI\"", "\"knI\""},
    // 114
    {"\"cos(p)\"", "\"cos(p)\"", "\"cos(p)\""},
    // 115
    {"\"Trafo-Stufensprung\"", "\"transformer-step\"", "\"Paso del conmutador\""},
    // 116
    {"\"Nennleistung\"", "\"nominal power\"", "\"Potencia nominal\""},
    // 117
    {"\"ohmscher Widerstand\"", "\"internal resistance (R)\"", "\"Resistencia interna\""},
    // 118
    {"\"induktiver Widerstand\"", "\"internal reactance (X)\"", "\"Impedancia interna\""},
    // 119
    {"\"Trafo-Anzahl\"", "\"Number of Transformers\"", "\"Número de transformadores\""},
    // 120
    {"\"Nennspannung\"", "\"Nom. Voltage\"", "\"Tensión nominal\""},
    // 121
    {"\"Version\"", "\"Version\"", "\"Version\""},
    // 122
    {"", "", ""},
    // 123
    {"\"Sprache\"", "\"Language\"", "\"Idioma\""},
};

// Verdicts of the configuration supervisor.
constexpr Field<100> kSupervisorMessages[5][kLanguageCount] = {
    // 2000
    {"Keine Fehler feststellbar", "no errors found", "No se han encontrado errores"},
    // 2001
    {"VANTOR %c:>\nzul. Regelabweichung ist zu klein", "VANTOR %c:>\nmax. deviation is too small",
     "VANTOR %c:>\nMax. desviación es demasiado pequeña"},
    // 2002
    {"Die Kurzschlußspannungen der Trafos \nunterscheiden sich um mehr als 20%",
     "the shortcut voltages of the transformers \ndiffers more than 20%",
     "La tensión en cortocircuito de los transformadores \ndifiere mas del 20%"},
    // 2003
    {"Die Kurzschlußspannunge der Trafos \nunterscheiden sich in der Phase um mehr als 20°",
     "the shortcut voltages of the transformers \ndiffers more than 20° in phase",
     "La tensión en cortocircuito de los transformadores \ndifiere mas de 20° en fase"},
    // 2004
    {"VANTOR %c:> (%s)\nDer zul. Ikr ist zu klein", "VANTOR %c:> (%s)\nmax. Icirc is too small",
     "VANTOR %c:> (%s)\nMax. intensidad de cortocircuito demasiado pequeña"},
};

// Labels of dialog fields and panels.
constexpr Field<30> kFieldLabels[54][kLanguageCount] = {
    // 3000
    {"none", "none", "Nada"},
    // 3001
    {"Sollwert:", "Setpoint:", "Consigna:"},
    // 3002
    {"zul. Regelabw.:", "Max. deviation:", "Desviación máx.:"},
    // 3003
    {"Zeitverhalten:", "Time behavior:", "Tipo regulación:"},
    // 3004
    {"Zeitfaktor:", "Timefactor:", "Factor de tiempo:"},
    // 3005
    {"Stromeinfluß:", "Current-influence:", "Efecto corriente:"},
    // 3006
    {"Parallel-Programm:", "Parallel-program:", "Prog. paralelo:"},
    // 3007
    {"Trafo-Nennleistung:", "Nom. power:", "Potencia nominal:"},
    // 3008
    {"knI:", "knI:", "Conversión (knI):"},
    // 3009
    {"Meßbereich:", "Input range:", "Rango de entrada:"},
    // 3010
    {"1A", "1A", "1A"},
    // 3011
    {"5A", "5A", "5A"},
    // 3012
    {"Meßbereich", "Input range", "Rango de entrada:"},
    // 3013
    {"Vimbus Adresse", "Vimbus adress", "Dirección Vimbus:"},
    // 3014
    {"Steilheit bei In:", "Boost ratio at In:", "Elevación (I=In):"},
    // 3015
    {"Begrenzung:", "Limit:", "Límite"},
    // 3016
    {"R:", "R:", "R:"},
    // 3017
    {"X:", "X:", "X:"},
    // 3018
    {"zul. Ikr:", "Max. Icirc:", "Max. Icirc:"},
    // 3019
    {"Steilheit (Ikr=In/10):", "Infl. (Icirc=In/10):", "Efecto (Icirc=In/10):"},
    // 3020
    {"Begrenzung:", "Limit:", "Límite:"},
    // 3021
    {"zul. Ikr:", "Max. Icirc:", "Max. Icirc:"},
    // 3022
    {"Steilheit (Ikr=In/10):", "Infl. (Icirc=In/10):", "Efecto (Icirc=In/10):"},
    // 3023
    {"Begrenzung:", "Limit:", "Límite:"},
    // 3024
    {"zul. Ikr:", "Max. Icirc:", "Max. Icirc:"},
    // 3025
    {"Steilheit (Ikr=In/10):", "Infl. (Icirc=In/10):", "Efecto (Icirc=In/10):"},
    // 3026
    {"Begrenzung:", "Limit:", "Límite:"},
    // 3027
    {"zul. Ikr:", "Max. Icirc:", "Max. Icirc:"},
    // 3028
    {"Steilheit (Ikr=In/10):", "Infl. (Icirc=In/10):", "Efecto (Icirc=In/10):"},
    // 3029
    {"Begrenzung:", "Limit:", "Límite:"},
    // 3030
    {"cos(p) im Netz:", "cos(p) (Net):", "cos(p) (Red)"},
    // 3031
    {"ind", "ind", "ind"},
    // 3032
    {"cap", "cap", "cap"},
    // 3033
    {"none", "none", "Nada"},
    // 3034
    {"Stufensprung:", "Tap change:", "Paso del conm."},
    // 3035
    {"Nennleistung:", "Nom. power:", "Potencia nom."},
    // 3036
    {"Kurzschlusswiderstand:", "Short circuit impedance:", "Resistencia interna:"},
    // 3037
    {"***", "***", "???"},
    // 3038
    {"Normal-Form", "Regular form", "Coord. rectangulares"},
    // 3039
    {"Polar-Form", "Polar form", "Coord. polares"},
    // 3040
    {"Betrag", "Magnitude", "Magnitud"},
    // 3041
    {"deutsch", "German", "Alemán"},
    // 3042
    {"englisch", "English", "Inglés"},
    // 3043
    {"spanisch", "Spanish", "Español"},
    // 3044
    {"Nennstrom[A]", "Nom. current: [A]", "Corr. nom.: [A]"},
    // 3045
    {"Leitung: [Ohm]", "Line: [Ohm]", "Línea: [Ohm]"},
    // 3046
    {"R:", "R:", "R:"},
    // 3047
    {"X:", "X:", "X:"},
    // 3048
    {"Iw:", "I act.:", "Iact:"},
    // 3049
    {"Ib:", "I react.:", "Ireact:"},
    // 3050
    {"none", "none", "Nada"},
    // 3051
    {"none", "none", "Nada"},
    // 3052
    {"none", "none", "Nada"},
    // 3053
    {"Nennspannung:", "Nom. voltage:", "Tensión nominal:"},
};

// Dialog captions and display titles.
constexpr Field<30> kCaptions[14][kLanguageCount] = {
    // 4000
    {"Alle VANTORs:", "All VANTORs:", "Todos los VANTORs:"},
    // 4001
    {"Alle Trafos:", "All Transformers:", "Todos los trafos:"},
    // 4002
    {"Alle IT-Anzeigen:", "All IT-Displays:", "Todos los indicadores IT:"},
    // 4003
    {"Trafo Parameter:", "Transformer Parameters:", "Parámetros de trafos:"},
    // 4004
    {"Anzeige-Modus:", "Display-Mode:", "Modo indicación:"},
    // 4005
    {"Sprache:", "Language:", "Idioma:"},
    // 4006
    {"Nennspannung:", "Nom. Voltage:", "Tensión nominal:"},
    // 4007
    {"Unetz", "U(net)", "U (red)"},
    // 4008
    {"Uv", "U(load)", "U (carga)"},
    // 4009
    {"Iv", "I(load)", "I (carga)"},
    // 4010
    {"Hand:", "Manu:", "Manual:"},
    // 4011
    {"Grundkonfiguration:", "Basic Configuration:", "Configuración básica:"},
    // 4012
    {"Parametrierung:", "Parameters:", "Parámetros:"},
    // 4013
    {"Stromwandler:", "Current Transformer:", "Trafo de corriente:"},
};

// Message-box captions and questions; rows 5006 and 5007 are unused.
constexpr Field<100> kMessageBoxTexts[9][kLanguageCount] = {
    // 5000
    {"Frage:", "Question:", "Pregunta:"},
    // 5001
    {"Warning:", "Warning:", "Atención:"},
    // 5002
    {"Info:", "Info:", "Info:"},
    // 5003
    {"Stop:", "Stop:", "Parar"},
    // 5004
    {"Soll der Parameter \"Trafo-Nennleistung\"\nin alle Regler übernommen werden ?",
     "Is the parameter \"nominal-power\"\nto be tranferred in all VANTORs ?",
     "¿El parámetro \"potencia nominal\"\n es para transferir a todos los VANTORs?"},
    // 5005
    {"Soll der Parameter \"Trafo-Nennleistung\"\nin den Regler %s> übernommen werden ?",
     "Is the parameter \"nominal-power\"\nto be tranferred in VANTOR %s ?",
     "¿El parámetro \"potencia nominal\"\n es para transferir al VANTOR %s?"},
    // 5006
    {"", "", ""},
    // 5007
    {"", "", ""},
    // 5008
    {"Sie können nicht alle Regler\n gleichzeitig zum Master erklären",
     "You can't switch all regulators\nto master-mode at the same time",
     "Todos los reguladores no pueden ser conmutados \na modo maestro al mismo tiempo"},
};

// Installation texts. The simulator never shows them; they keep the table complete.
constexpr Field<255> kInstallationTexts[11][kLanguageCount] = {
    // 6000
    {"Kelvra® Hilfe", "Kelvra® Help", "Ayuda del Kelvra®"},
    // 6001
    {"Aus unbekannten Gründen kann die Gruppe nicht\nerzeugt werden. (Läuft der "
     "Windows-ProgramManager?)\n\nSie können das Kelvra®-Icon selbst erzeugen (Datei | Neu)\noder "
     "die Installation nochmals starten.",
     "Unfortunately the group can't be created\n(Is the ProgramManager running ?)\n\nYou can "
     "create the Kelvra® icon yourself (File | New)\nor you can start the setup program again.",
     "Desafortunadamente no puede ser creado el grupo(¿Esta ejecutándose el "
     "\"ProgramManager\"?)\n\nPuede crear el icono del Kelvra® usted mismo (Fichero/Nuevo)o puede "
     "arrancar el programa de instalación de nuevo"},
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
    {"Pfad %s konnte nicht erstellt werden\nKelvra® ist nicht vollständig installiert !",
     "Path %s couldn't be created\nKelvra® is installed uncompletely !",
     "La ruta %s no puede crearse\nEl Kelvra® se ha instalado de forma incompleta"},
    // 6006
    {"Datei %s nicht gefunden\nKelvra® konnte nicht vollständig \ninstalliert werden!",
     "File %s not found\nKelvra® maybe installed uncompletely !",
     "No se encuentra el fichero %s\nEl Kelvra® puede instalarse de forma incompleta"},
    // 6007
    {"Soll eine Programmgruppe für\nKelvra® eingerichtet werden ?",
     "Do you want to create \na program group for Kelvra® ?",
     "¿Quiere crear\nun grupo de programas para el Kelvra®?"},
    // 6008
    {"Kelvra® ist nun betriebsbereit!", "Kelvra® is now ready for use !",
     "El Kelvra® esta ahora preparando para ser usado"},
    // 6009
    {"Vantor ist nun betriebsbereit!", "Vantor is now ready for use !",
     "El Vantor esta ahora preparando para ser usado"},
    // 6010
    {"Quarin ist nun betriebsbereit!", "Quarin is now ready for use !",
     "El Quarin esta ahora preparando para ser usado"},
};

// Button texts and copy messages of the installer.
constexpr Field<100> kButtonAndCopyTexts[10][kLanguageCount] = {
    // 7000
    {"OK", "OK", "OK"},
    // 7001
    {"Abbruch", "Cancel", "Cancelar"},
    // 7002
    {"Hilfe", "Help", "Ayuda"},
    // 7003
    {"Kopiere Dateien", "Copying Files", "Copiando ficheros"},
    // 7004
    {"Bitte geben Sie das", "Please enter the", "Por favor introduzca la"},
    // 7005
    {"Zielverzeichnis ein:", "destination path:", "ruta de destino"},
    // 7006
    {"Quelldatei \"%s\" kann nicht geöffnet werden", "Source file \"%s\" can't be opened",
     "El fichero fuente \"%s\" no puede abrirse"},
    // 7007
    {"Zieldatei \"%s\" kann nicht erstellt werden", "Destination file \"%s\" can't be created",
     "El fichero destino \"%s\" no puede crearse"},
    // 7008
    {"Bitte Pfad wählen", "Please select a path", "Por favor elija una ruta"},
    // 7009
    {"Download der Firmware... (%s)", "Download of the firmware... (%)",
     "Copiando ficheros... (%s)"},
};

// Special texts: file-dialog filter descriptions and a few regulator labels.
constexpr const char* kSpecialTexts[7][kLanguageCount] = {
    // 0
    {"Kelvra - Konfigurationdateien", "Kelvra - configuration files",
     "Kelvra - Ficheros de configuración"},
    // 1
    {"Alle Dateien", "all files", "Todos los ficheros"},
    // 2
    {"dU*t = konst", "dU*t = const", "dU*t = const"},
    // 3
    {"<keiner>", "<none>", "<ninguno>"},
    // 4
    {"<keines>", "<none>", "<ninguno>"},
    // 5
    {"(Schein-)Strom:", "(App.-) Curr.:", "Corriente:"},
    // 6
    {"d I:", "d I:", "d I:"},
};

// Help window and help dispatcher. Placeholders: %s is the full path of a page.
constexpr Field<255> kHelpTexts[7][kLanguageCount] = {
    // 8000
    {"Hilfeseite nicht gefunden", "Help page not found", "Página de ayuda no encontrada"},
    // 8001
    {"Die Hilfeseite \"%s\" wurde nicht gefunden.\nDie Hilfe ist nicht oder nicht vollständig "
     "installiert.",
     "The help page \"%s\" was not found.\nThe help is not installed, or not completely.",
     "No se ha encontrado la página de ayuda \"%s\".\nLa ayuda no está instalada o no está "
     "completa."},
    // 8002
    {"Zurück", "Back", "Atrás"},
    // 8003
    {"Vor", "Forward", "Adelante"},
    // 8004
    {"Index", "Index", "Índice"},
    // 8005
    {"Zum Index der Hilfe", "To the help index", "Al índice de la ayuda"},
    // 8006
    {"Der Browser konnte nicht gestartet werden, um\n\"%s\"\nanzuzeigen.",
     "The browser could not be started to show\n\"%s\".",
     "No se ha podido arrancar el navegador para mostrar\n\"%s\"."},
};

// Names, tool tips and keyboard hints of the controls that show a picture instead of a text,
// and of the unit windows, for the keyboard and for screen readers.
constexpr Field<100> kControlNames[11][kLanguageCount] = {
    // 8000
    {"OK (Eingabetaste)", "OK (Enter)", "Aceptar (Intro)"},
    // 8001
    {"Abbrechen (Esc)", "Cancel (Esc)", "Cancelar (Esc)"},
    // 8002
    {"Hilfe (F1)", "Help (F1)", "Ayuda (F1)"},
    // 8003
    {"Parameter des Stromeinflusses", "Current-influence parameters",
     "Parámetros del efecto corriente"},
    // 8004
    {"Parameter des Parallel-Programms", "Parallel-program parameters",
     "Parámetros del prog. paralelo"},
    // 8005
    {"Stufe höher", "Raise tap", "Subir toma"},
    // 8006
    {"Stufe tiefer", "Lower tap", "Bajar toma"},
    // 8007
    {"Regler %s", "Regulator %s", "Regulador %s"},
    // 8008
    {"Trafo %s", "Transformer %s", "Transformador %s"},
    // 8009
    {"Menü: Eingabetaste, Menütaste oder Umschalt+F10", "Menu: Enter, Menu key or Shift+F10",
     "Menú: Intro, tecla de menú o Mayús+F10"},
    // 8010
    {"Dialog: Eingabetaste, Menütaste oder Umschalt+F10", "Dialog: Enter, Menu key or Shift+F10",
     "Diálogo: Intro, tecla de menú o Mayús+F10"},
};

// Whole-file messages of the configuration and settings files.
constexpr Field<160> kFileMessages[2][kLanguageCount] = {
    // 8000
    {"Die Datei \"%s\" ist größer als 1 MB und kann keine Konfigurationsdatei sein;\nsie wird "
     "nicht geöffnet.",
     "The file \"%s\" is larger than 1 MB and cannot be a configuration file;\nit is not opened.",
     "El fichero \"%s\" tiene más de 1 MB y no puede ser un fichero de configuración;\nno se "
     "abre."},
    // 8001
    {"Die INI-Datei \"%s\" ist größer als 1 MB und wird nicht gelesen;\nes werden Standardwerte "
     "verwendet",
     "The INI-file \"%s\" is larger than 1 MB and is not read;\ndefault values are used",
     "El fichero INI \"%s\" tiene más de 1 MB y no se lee;\n se usan valores por defecto"},
};

// The trend and events windows: the View menu, their captions, controls, columns and the
// event log's lines.
constexpr Field<60> kRecorderTexts[43][kLanguageCount] = {
    // 8000
    {"&Ansicht", "&View", "&Ver"},
    // 8001
    {"&Verlauf...", "&Trend...", "&Tendencia..."},
    // 8002
    {"&Ereignisse...", "&Events...", "&Eventos..."},
    // 8003
    {"Verlauf", "Trend", "Tendencia"},
    // 8004
    {"Ereignisse", "Events", "Eventos"},
    // 8005
    {"Sammelschiene", "Busbar", "Barra"},
    // 8006
    {"Spannung", "Voltage", "Tensión"},
    // 8007
    {"Stufe", "Tap", "Toma"},
    // 8008
    {"Strom", "Current", "Corriente"},
    // 8009
    {"Zeitfenster:", "Time window:", "Ventana de tiempo:"},
    // 8010
    {"Anhalten", "Pause", "Pausa"},
    // 8011
    {"Weiter", "Resume", "Continuar"},
    // 8012
    {"%d min", "%d min", "%d min"},
    // 8013
    {"Zeit", "Time", "Tiempo"},
    // 8014
    {"Einheit", "Unit", "Unidad"},
    // 8015
    {"Ereignis", "Event", "Evento"},
    // 8016
    {"Alle", "All", "Todas"},
    // 8017
    {"Höher", "Raises", "Subir"},
    // 8018
    {"Tiefer", "Lowers", "Bajar"},
    // 8019
    {"Stufungen", "Tap operations", "Cambios de toma"},
    // 8020
    {"Außerhalb Band", "Outside band", "Fuera de banda"},
    // 8021
    {"Zurücksetzen", "Reset", "Reiniciar"},
    // 8022
    {"Art:", "Kind:", "Tipo:"},
    // 8023
    {"Einheit:", "Unit:", "Unidad:"},
    // 8024
    {"Befehl höher", "Raise command", "Orden subir"},
    // 8025
    {"Befehl tiefer", "Lower command", "Orden bajar"},
    // 8026
    {"Stufe %d -> %d", "Tap %d -> %d", "Toma %d -> %d"},
    // 8027
    {"Hand", "Manual", "Manual"},
    // 8028
    {"Automatik", "Automatic", "Automático"},
    // 8029
    {"Parallelprogramm %d -> %d", "Parallel program %d -> %d", "Programa paralelo %d -> %d"},
    // 8030
    {"Überwachung: Zustand %d, Code %d", "Supervisor: state %d, code %d",
     "Supervisor: estado %d, código %d"},
    // 8031
    {"Last: Iw %.1f A, Ib %.1f A", "Load: Iw %.1f A, Ib %.1f A", "Carga: Iw %.1f A, Ib %.1f A"},
    // 8032
    {"Leitung: R %.2f Ohm, X %.2f Ohm", "Line: R %.2f ohm, X %.2f ohm",
     "Línea: R %.2f ohmios, X %.2f ohmios"},
    // 8033
    {"Nennspannung %.1f -> %.1f", "Nominal voltage %.1f -> %.1f", "Tensión nominal %.1f -> %.1f"},
    // 8034
    {"Einheit hinzugefügt (%d Einheiten)", "Unit added (%d units)", "Unidad añadida (%d unidades)"},
    // 8035
    {"Einheit entfernt (%d Einheiten)", "Unit removed (%d units)",
     "Unidad eliminada (%d unidades)"},
    // 8036
    {"Geöffnet: %s", "Opened: %s", "Abierto: %s"},
    // 8037
    {"Gespeichert: %s", "Saved: %s", "Guardado: %s"},
    // 8038
    {"Befehle", "Commands", "Órdenes"},
    // 8039
    {"Betriebsart", "Mode", "Modo"},
    // 8040
    {"Netz", "Network", "Red"},
    // 8041
    {"Dateien und Einheiten", "Files and units", "Ficheros y unidades"},
    // 8042
    {"Zurückblättern", "Look back", "Mirar atrás"},
};

// Time control and recording of the desktop: the Simulation menu, its tool bar, the status
// line and the recording's messages.
constexpr Field<160> kTimeControlTexts[19][kLanguageCount] = {
    // 8000
    {"&Simulation", "&Simulation", "&Simulación"},
    // 8001
    {"&Anhalten", "&Pause", "&Pausa"},
    // 8002
    {"&Fortsetzen", "&Run", "&Continuar"},
    // 8003
    {"&Einzelschritt", "Single &step", "Paso &a paso"},
    // 8004
    {"Geschwindigkeit ×%d", "Speed ×%d", "Velocidad ×%d"},
    // 8005
    {"Aufzeichnung &starten...", "Start &recording...", "Iniciar &grabación..."},
    // 8006
    {"Aufzeichnung &beenden", "S&top recording", "&Detener grabación"},
    // 8007
    {"Simulierte Zeit: %s", "Simulated time: %s", "Tiempo simulado: %s"},
    // 8008
    {"Geschwindigkeit: ×%d", "Speed: ×%d", "Velocidad: ×%d"},
    // 8009
    {"Angehalten", "Paused", "En pausa"},
    // 8010
    {"Aufzeichnung: %s", "Recording: %s", "Grabando: %s"},
    // 8011
    {"CSV-Dateien", "CSV files", "Ficheros CSV"},
    // 8012
    {"Die Aufzeichnung kann nicht beginnen: im Ordner von \"%s\" lässt sich keine Datei "
     "anlegen.",
     "The recording cannot start: no file can be created in the folder of \"%s\".",
     "La grabación no puede empezar: no se puede crear un fichero en la carpeta de \"%s\"."},
    // 8013
    {"Die Aufzeichnung nach \"%s\" ließ sich nicht schreiben und wurde beendet;\ndie Datei "
     "blieb unverändert.",
     "The recording to \"%s\" could not be written and has been stopped;\nthe file was left "
     "unchanged.",
     "La grabación en \"%s\" no se pudo escribir y se ha detenido;\nel fichero no se ha "
     "modificado."},
    // 8014
    {"Die Aufzeichnung ließ sich nicht als \"%s\" speichern;\ndie Datei blieb unverändert.",
     "The recording could not be saved as \"%s\";\nthe file was left unchanged.",
     "La grabación no se pudo guardar como \"%s\";\nel fichero no se ha modificado."},
    // 8015
    {"Zeitsteuerung", "Time control", "Control del tiempo"},
    // 8016
    {"Aufzeichnung", "Recording", "Grabación"},
    // 8017
    {"&Langsamer", "S&lower", "Más &lento"},
    // 8018
    {"S&chneller", "&Faster", "Más &rápido"},
};

// The View menu's zoom for a projector.
constexpr Field<60> kZoomTexts[5][kLanguageCount] = {
    // 8000
    {"Zoom &100 %", "Zoom &100 %", "Zoom &100 %"},
    // 8001
    {"Zoom 1&50 %", "Zoom 1&50 %", "Zoom 1&50 %"},
    // 8002
    {"Zoom &200 %", "Zoom &200 %", "Zoom &200 %"},
    // 8003
    {"Ver&größern", "Zoom &in", "&Ampliar"},
    // 8004
    {"Ver&kleinern", "Zoom &out", "&Reducir"},
};

// Exercise files: the File menu's command, its dialog, the dialog shown on opening one and the
// messages about a section that cannot be read.
constexpr Field<220> kExerciseTexts[16][kLanguageCount] = {
    // 8000
    {"Als Ü&bung speichern…", "Save as e&xercise…", "Guardar como &ejercicio…"},
    // 8001
    {"Als Übung speichern", "Save as exercise", "Guardar como ejercicio"},
    // 8002
    {"Titel:", "Title:", "Título:"},
    // 8003
    {"Text für die Teilnehmer:", "Text for the trainee:", "Texto para el alumno:"},
    // 8004
    {"Last und Leitung, wie jetzt eingestellt:", "Load and line, as set now:",
     "Carga y línea, como están ahora:"},
    // 8005
    {"Iw %s A, Ib %s A;  R %s Ohm, X %s Ohm", "Iw %s A, Ib %s A;  R %s ohm, X %s ohm",
     "Iw %s A, Ib %s A;  R %s ohmios, X %s ohmios"},
    // 8006
    {"Ablauf (eine Aktion je Zeile, Sekunden ab dem Öffnen):",
     "Timeline (one action per line, seconds from opening):",
     "Secuencia (una acción por línea, segundos desde la apertura):"},
    // 8007
    {"Zeile %s des Ablaufs ist keine gültige Aktion:\n%s",
     "Line %s of the timeline is not a valid action:\n%s",
     "La línea %s de la secuencia no es una acción válida:\n%s"},
    // 8008
    {"Öffnen und Speichern sind im Ablauf einer Übung nicht erlaubt:\n%s",
     "Opening and saving are not allowed in the timeline of an exercise:\n%s",
     "Abrir y guardar no están permitidos en la secuencia de un ejercicio:\n%s"},
    // 8009
    {"Der Abschnitt [Exercise] der Datei \"%s\" enthält Einträge, die nicht gelesen werden "
     "können;\nsie werden übergangen, der Rest der Datei ist geöffnet:\n%s",
     "The section [Exercise] of the file \"%s\" holds entries that cannot be read;\nthey are "
     "skipped, the rest of the file is open:\n%s",
     "La sección [Exercise] del fichero \"%s\" contiene entradas que no se pueden leer;\nse "
     "omiten, el resto del fichero está abierto:\n%s"},
    // 8010
    {"Ablauf &starten", "&Start timeline", "&Iniciar secuencia"},
    // 8011
    {"S&chließen", "&Close", "&Cerrar"},
    // 8012
    {"Ablauf: %s Aktionen in %s s", "Timeline: %s actions over %s s",
     "Secuencia: %s acciones en %s s"},
    // 8013
    {"Übung", "Exercise", "Ejercicio"},
    // 8014
    {"Diese Übung hat keinen Ablauf.", "This exercise has no timeline.",
     "Este ejercicio no tiene secuencia."},
    // 8015
    {"(kein Wert)", "(no value)", "(sin valor)"},
};
// The regulator's reasoning window, the panel menu's entries for the recorder windows, and the
// exports of the trend and the log.
constexpr Field<60> kInsightTexts[41][kLanguageCount] = {
    // 8000
    {"&Begründung...", "&Reasoning...", "&Razonamiento..."},
    // 8001
    {"Begründung des Reglers", "Regulator reasoning", "Razonamiento del regulador"},
    // 8002
    {"Verlauf dieser Einheit...", "Trend of this unit...", "Tendencia de esta unidad..."},
    // 8003
    {"Ereignisse dieser Einheit...", "Events of this unit...", "Eventos de esta unidad..."},
    // 8004
    {"Begründung dieser Einheit...", "Reasoning of this unit...", "Razonamiento de esta unidad..."},
    // 8005
    {"Gemessene Spannung", "Measured voltage", "Tensión medida"},
    // 8006
    {"Sollwert", "Setpoint", "Consigna"},
    // 8007
    {"Band (±)", "Band (±)", "Banda (±)"},
    // 8008
    {"Abweichung", "Deviation", "Desviación"},
    // 8009
    {"Stromeinfluss", "Current influence", "Influencia de corriente"},
    // 8010
    {"Leitungskompensation (LDC)", "Line-drop compensation (LDC)", "Compensación de línea (LDC)"},
    // 8011
    {"Parallelprogramm", "Parallel program", "Programa paralelo"},
    // 8012
    {"Wirksame Abweichung", "Effective deviation", "Desviación efectiva"},
    // 8013
    {"Fortschritt zum Befehl", "Progress towards a command", "Progreso hacia una orden"},
    // 8014
    {"Nächster Befehl", "Next command", "Próxima orden"},
    // 8015
    {"Befehlspause", "Command pause", "Pausa de órdenes"},
    // 8016
    {"%+.2f Bänder", "%+.2f bands", "%+.2f bandas"},
    // 8017
    {"Höher in %.1f s (%d Schritte)", "Raise in %.1f s (%d steps)", "Subir en %.1f s (%d pasos)"},
    // 8018
    {"Tiefer in %.1f s (%d Schritte)", "Lower in %.1f s (%d steps)", "Bajar en %.1f s (%d pasos)"},
    // 8019
    {"keiner in Sicht", "none in sight", "ninguna a la vista"},
    // 8020
    {"keine", "none", "ninguna"},
    // 8021
    {"noch %.1f s", "%.1f s left", "quedan %.1f s"},
    // 8022
    {"Noch kein Regelschritt", "No regulator step yet", "Aún ningún paso de regulación"},
    // 8023
    {"Slave: folgt dem Master", "Slave: follows the Master", "Esclavo: sigue al maestro"},
    // 8024
    {"d I wechselt den Zustand: keine Entscheidung", "d I changed state: no decision",
     "d I cambió de estado: sin decisión"},
    // 8025
    {"Im Band: Integrator leer", "Inside the band: integrator empty",
     "Dentro de la banda: integrador vacío"},
    // 8026
    {"Außerhalb des Bands, aber Hand: kein Befehl", "Outside the band, but manual: no command",
     "Fuera de la banda, pero manual: ninguna orden"},
    // 8027
    {"Außerhalb des Bands: Integrator läuft", "Outside the band: integrating",
     "Fuera de la banda: integrando"},
    // 8028
    {"Integrator voll: Befehl", "Integrator full: command", "Integrador lleno: orden"},
    // 8029
    {"Angefordert, nach Befehl gesperrt: nächster Schritt",
     "Requested, held after a command: next step",
     "Solicitada, retenida tras una orden: próximo paso"},
    // 8030
    {"Tiefer", "Lower", "Bajar"},
    // 8031
    {"Höher", "Raise", "Subir"},
    // 8032
    {"Hilfe", "Help", "Ayuda"},
    // 8033
    {"CSV exportieren...", "Export CSV...", "Exportar CSV..."},
    // 8034
    {"PNG exportieren...", "Export PNG...", "Exportar PNG..."},
    // 8035
    {"CSV-Dateien", "CSV files", "Ficheros CSV"},
    // 8036
    {"PNG-Bilder", "PNG images", "Imágenes PNG"},
    // 8037
    {"Export", "Export", "Exportar"},
    // 8038
    {"Die Datei \"%s\" konnte nicht geschrieben werden.", "The file \"%s\" could not be written.",
     "No se pudo escribir el fichero \"%s\"."},
    // 8039
    {"Einheit:", "Unit:", "Unidad:"},
    // 8040
    {"Nächster Schritt in %.1f s", "Next step in %.1f s", "Próximo paso en %.1f s"},
};

// Opening a configuration that cannot be read at all: one message with the path and the reason,
// and the reasons the system gives most often, in the user's language.
constexpr Field<160> kUnreadableFileTexts[8][kLanguageCount] = {
    // 8000
    {"Die Konfigurationsdatei \"%s\" kann nicht gelesen werden: %s.\nEs wurde nichts "
     "geändert.",
     "The configuration file \"%s\" cannot be read: %s.\nNothing has been changed.",
     "No se puede leer el fichero de configuración \"%s\": %s.\nNo se ha cambiado nada."},
    // 8001
    {"Datei oder Ordner nicht gefunden", "no such file or folder",
     "no existe el fichero o la carpeta"},
    // 8002
    {"Zugriff verweigert", "permission denied", "permiso denegado"},
    // 8003
    {"das ist ein Ordner", "it is a folder", "es una carpeta"},
    // 8004
    {"das ist keine gewöhnliche Datei, sondern ein Gerät, eine Pipe oder ein Socket",
     "it is not a regular file but a device, a pipe or a socket",
     "no es un fichero normal sino un dispositivo, una tubería o un socket"},
    // 8005
    {"ein Teil des Pfades ist kein Ordner", "a part of the path is not a folder",
     "una parte de la ruta no es una carpeta"},
    // 8006
    {"Ein-/Ausgabefehler", "input/output error", "error de entrada/salida"},
    // 8007
    {"zu viele Ebenen symbolischer Verknüpfungen", "too many levels of symbolic links",
     "demasiados niveles de enlaces simbólicos"},
};

// Recordings left behind by a Kelvra that ended while recording.
constexpr Field<260> kLeftoverRecordingTexts[3][kLanguageCount] = {
    // 8000
    {"Eine Aufzeichnung nach \"%s\" wurde abgebrochen, als Kelvra unerwartet endete.\nSoll "
     "das Aufgezeichnete als \"%s\" erhalten bleiben? Bei Nein wird es gelöscht.",
     "A recording to \"%s\" was cut off when Kelvra ended unexpectedly.\nKeep what it recorded "
     "as \"%s\"? No deletes it.",
     "Una grabación en \"%s\" se interrumpió al terminar Kelvra de forma inesperada.\n¿Conservar "
     "lo grabado como \"%s\"? No lo borra."},
    // 8001
    {"Das Aufgezeichnete ließ sich nicht als \"%s\" speichern; es bleibt in \"%s\".",
     "What was recorded could not be saved as \"%s\"; it stays in \"%s\".",
     "Lo grabado no se pudo guardar como \"%s\"; queda en \"%s\"."},
    // 8002
    {"Die zurückgebliebene Datei \"%s\" ließ sich nicht löschen.",
     "The file \"%s\" that was left behind could not be deleted.",
     "No se pudo borrar el fichero \"%s\" que quedó atrás."},
};

// What an exercise file cannot keep: the limits that saving enforces and that reading holds to.
constexpr Field<200> kExerciseLimitTexts[5][kLanguageCount] = {
    // 8000
    {"Der Titel hat %s Zeichen; eine Übungsdatei fasst höchstens %s.",
     "The title has %s characters; an exercise file keeps at most %s.",
     "El título tiene %s caracteres; un fichero de ejercicio guarda como máximo %s."},
    // 8001
    {"Der Text für die Teilnehmer hat %s Zeichen; eine Übungsdatei fasst höchstens %s.",
     "The text for the trainee has %s characters; an exercise file keeps at most %s.",
     "El texto para el alumno tiene %s caracteres; un fichero de ejercicio guarda como máximo "
     "%s."},
    // 8002
    {"Der Ablauf hat %s Aktionen; eine Übungsdatei fasst höchstens %s.",
     "The timeline has %s actions; an exercise file keeps at most %s.",
     "La secuencia tiene %s acciones; un fichero de ejercicio guarda como máximo %s."},
    // 8003
    {"Zeile %s des Ablaufs hat %s Zeichen; eine Aktion darf höchstens %s haben.",
     "Line %s of the timeline has %s characters; an action may have at most %s.",
     "La línea %s de la secuencia tiene %s caracteres; una acción puede tener como máximo %s."},
    // 8004
    {"Der Eintrag %s lässt sich nicht unverändert in einer Übungsdatei speichern.",
     "The entry %s cannot be stored in an exercise file as it is.",
     "La entrada %s no se puede guardar tal cual en un fichero de ejercicio."},
};

// The trend window's axes, fixed scales, chart hold and the pictures it exports.
constexpr Field<60> kTrendTexts[16][kLanguageCount] = {
    // 8000
    {"Anzeige anhalten", "Hold chart", "Congelar gráfico"},
    // 8001
    {"Anzeige freigeben", "Release chart", "Liberar gráfico"},
    // 8002
    {"Lastspannung", "Load voltage", "Tensión de la carga"},
    // 8003
    {"Laststrom", "Load current", "Corriente de la carga"},
    // 8004
    {"Strom, primär [A]", "Current, primary [A]", "Corriente primaria [A]"},
    // 8005
    {"Spannungsachse:", "Voltage scale:", "Escala de tensión:"},
    // 8006
    {"Stufenachse:", "Tap scale:", "Escala de tomas:"},
    // 8007
    {"Automatisch", "Automatic", "Automática"},
    // 8008
    {"Sollwert ± %d %", "Setpoint ± %d %", "Consigna ± %d %"},
    // 8009
    {"Stufe 0 ± %d", "Tap 0 ± %d", "Toma 0 ± %d"},
    // 8010
    {"SVG exportieren...", "Export SVG...", "Exportar SVG..."},
    // 8011
    {"SVG-Grafiken", "SVG drawings", "Dibujos SVG"},
    // 8012
    {"Kelvra-Verlauf: Einheiten %s", "Kelvra trend: units %s", "Tendencia de Kelvra: unidades %s"},
    // 8013
    {"Simulierte Zeit %s – %s", "Simulated time %s – %s", "Tiempo simulado %s – %s"},
    // 8014
    {"Simulierte Zeit [h:mm:ss]", "Simulated time [h:mm:ss]", "Tiempo simulado [h:mm:ss]"},
    // 8015
    {"Band %s: %s % ± %s %", "Band %s: %s % ± %s %", "Banda %s: %s % ± %s %"},
};

// Counts written with the right form of their noun, the reasoning window's scale, the events
// window's Reset and its lines for what opening a file set, Fit to screen, and the mnemonics of
// the regulator panel's own entries for the recorder windows.
constexpr Field<100> kWindowTexts[16][kLanguageCount] = {
    // 8000
    {"%d Schritt", "%d step", "%d paso"},
    // 8001
    {"%d Schritte", "%d steps", "%d pasos"},
    // 8002
    {"%d Einheit", "%d unit", "%d unidad"},
    // 8003
    {"%d Einheiten", "%d units", "%d unidades"},
    // 8004
    {"Höher in %.1f s (%s)", "Raise in %.1f s (%s)", "Subir en %.1f s (%s)"},
    // 8005
    {"Tiefer in %.1f s (%s)", "Lower in %.1f s (%s)", "Bajar en %.1f s (%s)"},
    // 8006
    {"Einheit hinzugefügt (%s)", "Unit added (%s)", "Unidad añadida (%s)"},
    // 8007
    {"Einheit entfernt (%s)", "Unit removed (%s)", "Unidad eliminada (%s)"},
    // 8008
    {"Stufe %d -> %d (aus der Datei)", "Tap %d -> %d (set by the file)",
     "Toma %d -> %d (del fichero)"},
    // 8009
    {"Zähler und Protokoll löschen", "Clear counters and log", "Borrar contadores y registro"},
    // 8010
    {"Löscht die Zähler und das Ereignisprotokoll; der Verlauf und die Filter bleiben.",
     "Clears the counters and the event log; the trend and the filters are kept.",
     "Borra los contadores y el registro; la tendencia y los filtros se conservan."},
    // 8011
    {"&An Bildschirm anpassen", "&Fit to screen", "Ajustar a la &pantalla"},
    // 8012
    {"&Verlauf dieser Einheit...", "Tren&d of this unit...", "Te&ndencia de esta unidad..."},
    // 8013
    {"&Ereignisse dieser Einheit...", "&Events of this unit...", "&Eventos de esta unidad..."},
    // 8014
    {"&Begründung dieser Einheit...", "&Reasoning of this unit...",
     "&Razonamiento de esta unidad..."},
    // 8015
    {"Bänder", "bands", "bandas"},
};
// "Save as exercise": where the recording started, as the dialog shows it for editing.
constexpr Field<200> kStartStateTexts[12][kLanguageCount] = {
    // 8000
    {"Beginn der Aufzeichnung", "Start of the recording", "Inicio de la grabación"},
    // 8001
    {"Last Iw, Ib (A):", "Load Iw, Ib (A):", "Carga Iw, Ib (A):"},
    // 8002
    {"Leitung R, X (Ohm):", "Line R, X (ohm):", "Línea R, X (ohmios):"},
    // 8003
    {"Nennspannung (V):", "Nominal voltage (V):", "Tensión nominal (V):"},
    // 8004
    {"Einheit", "Unit", "Unidad"},
    // 8005
    {"Stufe", "Tap", "Toma"},
    // 8006
    {"Hand", "Manual", "Manual"},
    // 8007
    {"Sollwert %", "Setpoint %", "Consigna %"},
    // 8008
    {"Bandbreite %", "Band %", "Banda %"},
    // 8009
    {"Zeitfaktor", "Time factor", "Factor de tiempo"},
    // 8010
    {"Die übrigen Einstellungen der Einheiten werden gespeichert, wie sie zu Beginn der "
     "Aufzeichnung waren; spätere Änderungen stehen im Ablauf.",
     "The units' other settings are saved as they were when the recording began; later "
     "changes are in the timeline.",
     "Los demás ajustes de las unidades se guardan como estaban al inicio de la grabación; los "
     "cambios posteriores están en la secuencia."},
    // 8011
    {"Die Nennspannung \"%1\" ist keine Zahl.", "The nominal voltage \"%1\" is not a number.",
     "La tensión nominal \"%1\" no es un número."},
};

// The voltage-quality figures of the events window.
constexpr Field<260> kQualityTexts[16][kLanguageCount] = {
    // 8000
    {"Spannungsqualität", "Voltage quality", "Calidad de tensión"},
    // 8001
    {"Zähler", "Counters", "Contadores"},
    // 8002
    {"Sammelschiene", "Busbar", "Barra"},
    // 8003
    {"Last", "Load", "Carga"},
    // 8004
    {"Beobachtet", "Observed", "Observado"},
    // 8005
    {"Zeit im Band (%)", "Time in band (%)", "Tiempo en banda (%)"},
    // 8006
    {"Zeit in ±2 % (%)", "Time within ±2 % (%)", "Tiempo en ±2 % (%)"},
    // 8007
    {"Zeit in ±5 % (%)", "Time within ±5 % (%)", "Tiempo en ±5 % (%)"},
    // 8008
    {"Zeit in ±10 % (%)", "Time within ±10 % (%)", "Tiempo en ±10 % (%)"},
    // 8009
    {"10-min-Mittelwerte", "10-min means", "Medias de 10 min"},
    // 8010
    {"Kleinster 10-min-Mittelwert (%)", "Lowest 10-min mean (%)", "Media de 10 min mínima (%)"},
    // 8011
    {"Größter 10-min-Mittelwert (%)", "Highest 10-min mean (%)", "Media de 10 min máxima (%)"},
    // 8012
    {"10-min-Mittelwerte in ±10 % (%)", "10-min means within ±10 % (%)",
     "Medias de 10 min en ±10 % (%)"},
    // 8013
    {"Gesperrte Befehle", "Blocked commands", "Órdenes bloqueadas"},
    // 8014
    {"Pendeln (Umkehr in 60 s)", "Hunting (reversals within 60 s)",
     "Oscilación (inversiones en 60 s)"},
    // 8015
    {"Seit dem letzten Löschen. Spannungen in % des Sollwerts; Sammelschiene und Last gegen "
     "Sollwert und Band im Mittel der vorhandenen Einheiten, in % der Nennspannung. Nur "
     "vollständige 10-Minuten-Intervalle zählen.",
     "Since the last clearing. Voltages against the setpoint; busbar and load against the mean "
     "setpoint and band of the units present, in % of the nominal voltage. Only complete "
     "10-minute intervals count.",
     "Desde el último borrado. Tensiones frente a la consigna; barra y carga frente a la "
     "consigna y la banda medias de las unidades presentes, en % de la tensión nominal. Solo "
     "cuentan los intervalos de 10 minutos completos."},
};

// Group 30: the report of --compare and --sweep.
constexpr Field<120> kReportTexts[20][kLanguageCount] = {
    // 8000
    {"Zwei Einstellungen im Vergleich", "Two settings compared", "Dos ajustes comparados"},
    // 8001
    {"Spannung der Sammelschiene", "Busbar voltage", "Tensión de barras"},
    // 8002
    {"Spannung am Verbraucher", "Load voltage", "Tensión en la carga"},
    // 8003
    {"Stufen", "Taps", "Tomas"},
    // 8004
    {"Band", "Band", "Banda"},
    // 8005
    {"Kennzahlen der Spannungsqualität", "Voltage-quality figures",
     "Cifras de calidad de la tensión"},
    // 8006
    {"Messort", "Location", "Ubicación"},
    // 8007
    {"Kennzahl", "Figure", "Cifra"},
    // 8008
    {"Der bessere Wert jeder Zeile ist grün hinterlegt.",
     "The better value of each row is marked green.",
     "El mejor valor de cada fila está marcado en verde."},
    // 8009
    {"Reihe über %1", "Sweep of %1", "Barrido de %1"},
    // 8010
    {"Stufenschaltungen", "Tap operations", "Operaciones de toma"},
    // 8011
    {"Zeit außerhalb des Bandes (%)", "Time outside the band (%)", "Tiempo fuera de la banda (%)"},
    // 8012
    {"Wert", "Value", "Valor"},
    // 8013
    {"fehlgeschlagen", "failed", "fallido"},
    // 8014
    {"Stufenschaltungen gegen Zeit außerhalb des Bandes",
     "Tap operations against time outside the band",
     "Operaciones de toma frente al tiempo fuera de la banda"},
    // 8015
    {"Kennzahlen je Wert", "Figures per value", "Cifras por valor"},
    // 8016
    {"Spannung (% der Nennspannung)", "Voltage (% of nominal)", "Tensión (% de la nominal)"},
    // 8017
    {"Sammelschiene", "Busbar", "Barras"},
    // 8018
    {"Verbraucher", "Load", "Carga"},
    // 8019
    {"Einheit %1", "Unit %1", "Unidad %1"},
};

// Load profiles: the refusals of a profile file, the File menu's items and the status line.
constexpr Field<200> kLoadProfileTexts[25][kLanguageCount] = {
    // 8000
    {"Lastprofil", "Load profile", "Perfil de carga"},
    // 8001
    {"Lastprofil %s, Zeile %s: %s", "Load profile %s, line %s: %s",
     "Perfil de carga %s, línea %s: %s"},
    // 8002
    {"Die Datei kann nicht gelesen werden.", "The file cannot be read.",
     "No se puede leer el fichero."},
    // 8003
    {"Lastprofil %s: %s", "Load profile %s: %s", "Perfil de carga %s: %s"},
    // 8004
    {"Es fehlt die Kopfzeile mit den Spalten time, Iw und Ib.",
     "The header row with the columns time, Iw and Ib is missing.",
     "Falta la fila de cabecera con las columnas time, Iw e Ib."},
    // 8005
    {"Unbekannte Spalte \"%s\" (bekannt: time, Iw, Ib, R, X, U, step).",
     "Unknown column \"%s\" (known: time, Iw, Ib, R, X, U, step).",
     "Columna desconocida \"%s\" (conocidas: time, Iw, Ib, R, X, U, step)."},
    // 8006
    {"Die Spalte \"%s\" steht zweimal in der Kopfzeile.",
     "The column \"%s\" appears twice in the header row.",
     "La columna \"%s\" aparece dos veces en la cabecera."},
    // 8007
    {"R und X stehen nur zusammen: beide Spalten oder keine.",
     "R and X go together: both columns or neither.",
     "R y X van juntas: las dos columnas o ninguna."},
    // 8008
    {"Die Zeile hat %s Felder, die Kopfzeile %s.", "The row has %s fields, the header row %s.",
     "La fila tiene %s campos y la cabecera %s."},
    // 8009
    {"Die Zeit \"%s\" ist weder Sekunden noch hh:mm[:ss].",
     "The time \"%s\" is neither seconds nor hh:mm[:ss].",
     "El tiempo \"%s\" no es ni segundos ni hh:mm[:ss]."},
    // 8010
    {"Die Zeit %s liegt nicht nach der Zeit der vorigen Zeile.",
     "The time %s does not come after the previous row's.",
     "El tiempo %s no es posterior al de la fila anterior."},
    // 8011
    {"\"%s\" in der Spalte %s ist keine Zahl.", "\"%s\" in the column %s is not a number.",
     "\"%s\" en la columna %s no es un número."},
    // 8012
    {"%s darf nicht negativ sein.", "%s must not be negative.", "%s no puede ser negativo."},
    // 8013
    {"Die Nennspannung U muss größer als 0 sein.", "The nominal voltage U must be above 0.",
     "La tensión nominal U debe ser mayor que 0."},
    // 8014
    {"Der Verlauf \"%s\" ist weder hold noch linear.",
     "The step \"%s\" is neither hold nor linear.", "El paso \"%s\" no es ni hold ni linear."},
    // 8015
    {"Die Datei hat keine Zeile mit Werten.", "The file has no row of values.",
     "El fichero no tiene ninguna fila de valores."},
    // 8016
    {"Die Datei ist größer als %s Bytes oder hat mehr als %s Zeilen.",
     "The file is larger than %s bytes or has more than %s rows.",
     "El fichero tiene más de %s bytes o más de %s filas."},
    // 8017
    {"Unbekannte Angabe \"%s\" (nur step=hold oder step=linear).",
     "Unknown option \"%s\" (only step=hold or step=linear).",
     "Opción desconocida \"%s\" (solo step=hold o step=linear)."},
    // 8018
    {"Last&profil laden...", "Load &profile...", "Cargar &perfil de carga..."},
    // 8019
    {"Lastprofil &beenden", "S&top profile", "De&tener perfil"},
    // 8020
    {"Lastprofile (*.csv)", "Load profiles (*.csv)", "Perfiles de carga (*.csv)"},
    // 8021
    {"Alle Dateien (*)", "All files (*)", "Todos los ficheros (*)"},
    // 8022
    {"Profil %s: nächste Zeile um %s: Iw %s A, Ib %s A",
     "Profile %s: next row at %s: Iw %s A, Ib %s A",
     "Perfil %s: próxima fila a las %s: Iw %s A, Ib %s A"},
    // 8023
    {"Profil %s: letzte Zeile erreicht", "Profile %s: last row reached",
     "Perfil %s: última fila alcanzada"},
    // 8024
    {"von Hand gesetzt bis zur nächsten Zeile", "set by hand until the next row",
     "fijado a mano hasta la próxima fila"},
};

// The tap changer's end positions: the transformer dialog's fields and messages, the regulator
// display's states, the event log's words and the count of refused commands.
constexpr Field<160> kEndPositionTexts[10][kLanguageCount] = {
    // 8000
    {"Niedrigste Stufe", "Lowest tap", "Toma mínima"},
    // 8001
    {"Höchste Stufe", "Highest tap", "Toma máxima"},
    // 8002
    {"unbegrenzt", "unlimited", "sin límite"},
    // 8003
    {"\"%s\" ist keine ganze Zahl von -9999 bis 9999. Ein leeres Feld heißt: keine "
     "Endstellung.",
     "\"%s\" is not a whole number from -9999 to 9999. An empty field means no end position.",
     "\"%s\" no es un número entero de -9999 a 9999. Un campo vacío significa sin posición "
     "final."},
    // 8004
    {"Die niedrigste Stufe (%s) liegt über der höchsten (%s).",
     "The lowest tap (%s) lies above the highest tap (%s).",
     "La toma mínima (%s) está por encima de la toma máxima (%s)."},
    // 8005
    {"Endstellung oben", "Top end position", "Posición final sup."},
    // 8006
    {"Endstellung unten", "Bottom end position", "Posición final inf."},
    // 8007
    {"höher nicht ausgeführt: Endstellung bei Stufe %d",
     "increase not carried out: end position at tap %d",
     "subir no ejecutado: posición final en la toma %d"},
    // 8008
    {"tiefer nicht ausgeführt: Endstellung bei Stufe %d",
     "decrease not carried out: end position at tap %d",
     "bajar no ejecutado: posición final en la toma %d"},
    // 8009
    {"Gesperrt", "Blocked", "Bloqueados"},
};

// The lesson pane beside the running simulation, and the Lessons menu.
constexpr Field<100> kLessonTexts[19][kLanguageCount] = {
    // 8000
    {"&Lektionen", "&Lessons", "&Lecciones"},
    // 8001
    {"Lektion", "Lesson", "Lección"},
    // 8002
    {"&Start", "&Start", "&Iniciar"},
    // 8003
    {"Lektion &neu starten", "&Restart lesson", "&Reiniciar lección"},
    // 8004
    {"Wartet auf Start. Erste Aktion %1 nach dem Start: %2",
     "Waiting for Start. First action %1 after Start: %2",
     "Esperando el inicio. Primera acción %1 después del inicio: %2"},
    // 8005
    {"Nächste Aktion bei %1: %2", "Next action at %1: %2", "Próxima acción a %1: %2"},
    // 8006
    {"Alle Aktionen ausgeführt.", "All actions carried out.", "Todas las acciones realizadas."},
    // 8007
    {"Wartet auf Start. Diese Lektion hat keinen Ablauf.",
     "Waiting for Start. This lesson has no timeline.",
     "Esperando el inicio. Esta lección no tiene secuencia."},
    // 8008
    {"Keine Lektionen gefunden", "No lessons found", "No se encontraron lecciones"},
    // 8009
    {"Last auf Iw %1 A, Ib %2 A", "load to Iw %1 A, Ib %2 A", "carga a Iw %1 A, Ib %2 A"},
    // 8010
    {"Leitung auf R %1 Ohm, X %2 Ohm", "line to R %1 Ohm, X %2 Ohm", "línea a R %1 Ohm, X %2 Ohm"},
    // 8011
    {"Nennspannung auf %1 V", "nominal voltage to %1 V", "tensión nominal a %1 V"},
    // 8012
    {"Regler %1 höher", "regulator %1 raises", "el regulador %1 sube"},
    // 8013
    {"Regler %1 tiefer", "regulator %1 lowers", "el regulador %1 baja"},
    // 8014
    {"Regler %1 auf Hand", "regulator %1 to manual", "regulador %1 a manual"},
    // 8015
    {"Regler %1 auf Automatik", "regulator %1 to automatic", "regulador %1 a automático"},
    // 8016
    {"eine Einheit kommt hinzu", "a unit is added", "se añade una unidad"},
    // 8017
    {"die letzte Einheit wird entfernt", "the last unit is removed", "se quita la última unidad"},
    // 8018
    {"eine Einstellung von Einheit %1", "a setting of unit %1", "un ajuste de la unidad %1"},
};

// The events window's lines and the events file's descriptions in words: the nouns counted
// there, a command with what the regulator's display shows, the parallel programs by name, the
// supervisor's verdict with its face, and the row that says the log dropped entries.
constexpr Field<100> kEventWordTexts[14][kLanguageCount] = {
    // 8000
    {"%d Aktion", "%d action", "%d acción"},
    // 8001
    {"%d Aktionen", "%d actions", "%d acciones"},
    // 8002
    {"%d Eintrag", "%d entry", "%d entrada"},
    // 8003
    {"%d Einträge", "%d entries", "%d entradas"},
    // 8004
    {"%s (Anzeige: %s)", "%s (display: %s)", "%s (indicador: %s)"},
    // 8005
    {"%s (Anzeige: %s, Unterspannung)", "%s (display: %s, undervoltage)",
     "%s (indicador: %s, subtensión)"},
    // 8006
    {"%s (Anzeige: %s, Überspannung)", "%s (display: %s, overvoltage)",
     "%s (indicador: %s, sobretensión)"},
    // 8007
    {"Parallelprogramm %s -> %s", "Parallel program %s -> %s", "Programa paralelo %s -> %s"},
    // 8008
    {"%s (kapazitiv)", "%s (capacitive)", "%s (capacitivo)"},
    // 8009
    {"Supervisor (rotes, trauriges Gesicht): %s", "Supervisor (red, sad face): %s",
     "Supervisor (cara roja y triste): %s"},
    // 8010
    {"Supervisor (gelbes, lächelndes Gesicht): %s; alle Regler in Ruhe",
     "Supervisor (yellow, smiling face): %s; every regulator at rest",
     "Supervisor (cara amarilla y sonriente): %s; todos los reguladores en reposo"},
    // 8011
    {"Supervisor (gelbes, lächelndes Gesicht): %s; ein Regler ist nicht in Ruhe",
     "Supervisor (yellow, smiling face): %s; a regulator is not at rest",
     "Supervisor (cara amarilla y sonriente): %s; algún regulador no está en reposo"},
    // 8012
    {"Supervisor (gelbes, lächelndes Gesicht): noch nicht entschieden",
     "Supervisor (yellow, smiling face): not yet decided",
     "Supervisor (cara amarilla y sonriente): aún sin decidir"},
    // 8013
    {"Ältere Einträge aus dem Protokoll verworfen: %s", "Older entries dropped from the log: %s",
     "Entradas antiguas descartadas del registro: %s"},
};

} // namespace

// Looks up one text by group and id in the column that LanguageIndex names. Every group has its
// own table and first id, so one id means different texts in different groups: 8000 is the help
// page title in group 11, the OK control name in group 12 and the View menu in group 14. A row's
// place in its table is its id less the table's first id, so a table of n rows covers that first
// id to first id plus n minus one, the same ranges writeStringCatalogue lists.
const char* GetString(std::uint32_t id, std::uint32_t group) {
    // The check comes before any table is touched, because the language indexes the second
    // dimension of every table directly; a value outside the range would read past the three texts
    // of a row. The internal-error box is the only message GetString shows itself: an unknown
    // group or id gives kErrorText silently.
    if (LanguageIndex < 0 || LanguageIndex >= kLanguageCount) {
        showInternalError("GetString:", "strID not defined");
        return kErrorText;
    }
    // Converting only after the range check keeps a negative index from becoming a huge size_t.
    const auto language = static_cast<std::size_t>(LanguageIndex);

    // Stays null for a group that falls to default and for an id outside its table; the return at
    // the end turns that into kErrorText.
    const char* text = nullptr;
    // The case labels are not in numeric order (15 to 18 and 21 to 30 are mixed), so a group is
    // found by its label, not by its position in the switch. Every group from 0 to 30 has a case;
    // any other group number, including a large unsigned one, falls to default.
    switch (group) {
    // Group 0, the tap-change direction words, starts at id 0, so its five rows are ids 0 to 4.
    // Rows 3 and 4 repeat rows 1 and 2: a display state of 19 has 3 in its low four bits and so
    // names row 3, the same word as row 1.
    case 0:
        text = findTextRow(kDirectionWords, 0, id, language);
        break;
    // Group 1 has a single row and no range check at all, which is why writeStringCatalogue lists
    // it under id 0 only. Its format holds %2d and %3.1lf; FormatText fills only %s and %c and
    // would copy these literally, so this text needs a numeric formatter.
    case 1:
        // One format serves every tap position, whatever id the caller passes.
        text = kTapPositionFormat[0][language].text;
        break;
    // Group 2, the general messages, starts at 1000: its 13 rows are ids 1000 to 1012. CheckVar
    // uses 1000 and 1001 with the variable name, the ParameterSet file messages use 1002 to 1007
    // (the CFG texts for a configuration file, the INI texts for the settings file), and
    // ReadNumberField uses 1010.
    case 2:
        text = findTextRow(kGeneralMessages, 1000, id, language);
        break;
    // Group 3, the variable names, starts at 100: 24 rows, ids 100 to 123, each name already in
    // quotes. VarDef::nameTextId is an id of this group. kNoNameText, 0xFFFFFFFF, lies far outside
    // 100 to 123, so GetString answers kErrorText for a variable without a name instead of
    // failing.
    case 3:
        text = findTextRow(kVariableNames, 100, id, language);
        break;
    // Group 4, the supervisor's verdicts, starts at 2000: ids 2000 to 2004. Rows 2001 and 2004 use
    // %c for the regulator's letter; FormatText fills %c with a whole given text, the same as %s.
    case 4:
        text = findTextRow(kSupervisorMessages, 2000, id, language);
        break;
    // Group 5 starts at id 0 and has no findTextRow: its table holds plain pointers, so GetString
    // checks the id itself. std::size gives its seven rows, ids 0 to 6; id 7 or above leaves text
    // null and the answer kErrorText. The id is unsigned, so no lower bound is needed.
    case 5:
        if (id < std::size(kSpecialTexts)) {
            text = kSpecialTexts[id][language];
        }
        break;
    // Group 6, the field and panel labels, starts at 3000: 54 rows, ids 3000 to 3053. Several
    // labels repeat, such as the limit and Icirc fields for each of the four current-influence
    // blocks, so each control keeps its own id.
    case 6:
        text = findTextRow(kFieldLabels, 3000, id, language);
        break;
    // Group 7, the dialog captions and display titles, starts at 4000: 14 rows, ids 4000 to 4013.
    case 7:
        text = findTextRow(kCaptions, 4000, id, language);
        break;
    // Group 8, the message-box captions and questions, starts at 5000: nine rows, ids 5000 to
    // 5008, of which the table's own note leaves 5006 and 5007 unused.
    case 8:
        text = findTextRow(kMessageBoxTexts, 5000, id, language);
        break;
    // Group 9, the installation texts, starts at 6000: eleven rows, ids 6000 to 6010, each up to
    // the widest field of all the tables.
    case 9:
        text = findTextRow(kInstallationTexts, 6000, id, language);
        break;
    // Group 10, the installer's buttons and copy messages, starts at 7000: ten rows, ids 7000 to
    // 7009.
    case 10:
        text = findTextRow(kButtonAndCopyTexts, 7000, id, language);
        break;
    // Group 11, the help window and dispatcher, starts at 8000: seven rows, ids 8000 to 8006. From
    // here on every group starts at 8000, so only the group number tells the tables apart; a text
    // taken from the wrong group is a valid text of another table, not kErrorText.
    case 11:
        text = findTextRow(kHelpTexts, 8000, id, language);
        break;
    // Group 12, the names and tool tips of picture controls and unit windows: eleven rows, ids
    // 8000 to 8010.
    case 12:
        text = findTextRow(kControlNames, 8000, id, language);
        break;
    // Group 13, the whole-file messages: two rows, 8000 for a configuration file and 8001 for the
    // settings file, each with the path as its one %s.
    case 13:
        text = findTextRow(kFileMessages, 8000, id, language);
        break;
    // Group 14, the trend and events windows: 43 rows, ids 8000 to 8042, the largest of the 8000
    // groups; id 8043 already answers kErrorText.
    case 14:
        text = findTextRow(kRecorderTexts, 8000, id, language);
        break;
    // Group 16, time control and recording: 19 rows, ids 8000 to 8018. Its case stands before
    // group 18 and 17; the order of the labels has no effect on the lookup.
    case 16:
        text = findTextRow(kTimeControlTexts, 8000, id, language);
        break;
    // Group 18, the View menu's zoom entries: five rows, ids 8000 to 8004.
    case 18:
        text = findTextRow(kZoomTexts, 8000, id, language);
        break;
    // Group 17, the exercise files: 16 rows, ids 8000 to 8015.
    case 17:
        text = findTextRow(kExerciseTexts, 8000, id, language);
        break;
    // Group 15, the reasoning window, the panel menu's recorder entries and the exports: 41 rows,
    // ids 8000 to 8040.
    case 15:
        text = findTextRow(kInsightTexts, 8000, id, language);
        break;
    // Group 19, a configuration that cannot be read: eight rows, ids 8000 to 8007. Row 8000 is the
    // message with two %s, the path and the reason; rows 8001 to 8007 are reasons in words that
    // can be filled into its second %s.
    case 19:
        text = findTextRow(kUnreadableFileTexts, 8000, id, language);
        break;
    // Group 20, recordings left behind: three rows, ids 8000 to 8002.
    case 20:
        text = findTextRow(kLeftoverRecordingTexts, 8000, id, language);
        break;
    // Group 23, the limits of an exercise file: five rows, ids 8000 to 8004, each counting with %s
    // so that FormatText can fill them with number texts.
    case 23:
        text = findTextRow(kExerciseLimitTexts, 8000, id, language);
        break;
    // Group 21, the trend window's axes and exports: 16 rows, ids 8000 to 8015. Texts such as
    // "Sollwert ± %d %" use %d, which FormatText copies literally.
    case 21:
        text = findTextRow(kTrendTexts, 8000, id, language);
        break;
    // Group 22, counts and window lines: 16 rows, ids 8000 to 8015. Rows come in singular and
    // plural pairs (8000 and 8001 for steps, 8002 and 8003 for units), so the caller picks the id
    // by the count.
    case 22:
        text = findTextRow(kWindowTexts, 8000, id, language);
        break;
    // Group 24, the lesson pane and Lessons menu: 19 rows, ids 8000 to 8018. These texts use %1
    // and %2, which FormatText leaves untouched because it fills only %s and %c.
    case 24:
        text = findTextRow(kLessonTexts, 8000, id, language);
        break;
    // Group 25, the events window's words: 14 rows, ids 8000 to 8013, again with singular and
    // plural pairs at 8000/8001 and 8002/8003.
    case 25:
        text = findTextRow(kEventWordTexts, 8000, id, language);
        break;
    // Group 26, load profiles: 25 rows, ids 8000 to 8024, the refusals of a profile file first,
    // then its menu items and status lines.
    case 26:
        text = findTextRow(kLoadProfileTexts, 8000, id, language);
        break;
    // Group 27, the start state shown by Save as exercise: twelve rows, ids 8000 to 8011.
    case 27:
        text = findTextRow(kStartStateTexts, 8000, id, language);
        break;
    // Group 29, the voltage-quality figures: 16 rows, ids 8000 to 8015.
    case 29:
        text = findTextRow(kQualityTexts, 8000, id, language);
        break;
    // Group 30, the report of --compare and --sweep: 20 rows, ids 8000 to 8019.
    case 30:
        text = findTextRow(kReportTexts, 8000, id, language);
        break;
    // Group 28, the tap changer's end positions: ten rows, ids 8000 to 8009.
    case 28:
        text = findTextRow(kEndPositionTexts, 8000, id, language);
        break;
    // An unknown group shows nothing and keeps text null.
    default:
        break;
    }
    // Every lookup that found nothing ends here, so GetString never returns null. For example
    // group 2 with id 1013, one past its last row, gives kErrorText.
    return text != nullptr ? text : kErrorText;
}

} // namespace kelvra
