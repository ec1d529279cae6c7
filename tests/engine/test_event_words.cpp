// SPDX-License-Identifier: MIT
// The event log in words: each kind of entry, each verdict of the supervisor with its face, the
// parallel programs by name and the counts with their nouns, in the three languages.
#include "kelvra/engine/event_words.h"

#include "kelvra/engine/recorder.h"
#include "kelvra/params/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra {
namespace {

using Kind = RecorderEvent::Kind;

class EventWordsTest : public ::testing::Test {
protected:
    // LanguageIndex is a global that each case sets. Putting it back to 0 after every test keeps
    // later tests from inheriting the last case's language.
    void TearDown() override { LanguageIndex = 0; }
};

// a and b carry the numbers for each kind. For Raise and Lower, a is the display state. For Tap,
// Program and Nominal, they are the old and new values. For Load, they are Iw and Ib; for Line, R
// and X; for unit entries, a is the count; for Supervisor, they are state and code. verdictUnit
// becomes a letter (0 gives A, 7 gives H), and verdictProgram names the program in a
// circulating-current verdict.
RecorderEvent entry(Kind kind, double a = 0.0, double b = 0.0, int verdictUnit = 0,
                    int verdictProgram = 0) {
    RecorderEvent e;
    e.kind = kind;
    e.unit = 0;
    e.a = a;
    e.b = b;
    e.verdictUnit = verdictUnit;
    e.verdictProgram = verdictProgram;
    return e;
}

// File entries have no unit, so unit is -1, and the name goes into text. The name is printed
// verbatim, even with commas or percent signs.
RecorderEvent file(Kind kind, const char* name) {
    RecorderEvent e = entry(kind);
    e.unit = -1;
    e.text = name;
    return e;
}

// name labels the case through SCOPED_TRACE, and language is the value stored in LanguageIndex
// before the event is put into words.
struct Case {
    const char* name;
    std::int32_t language;
    RecorderEvent event;
    const char* expected;
};

TEST_F(EventWordsTest, EachEntryInWords) {
    // Display states 17 to 20 pick the shown direction and any latch, and 0 leaves the bare
    // command. Program 131 is the capacitive d I, and an unknown program such as 9 stays a number.
    // Load values show one decimal, while the line's 1.126 rounds to 1.13. The count picks the
    // singular noun for 1 and the plural otherwise.
    const Case cases[] = {
        // Commands, with what the display shows, the latches included.
        {"en raise", 1, entry(Kind::Raise, 17), "Raise command (display: increase)"},
        {"en lower", 1, entry(Kind::Lower, 18), "Lower command (display: decrease)"},
        {"en raise under the undervoltage latch", 1, entry(Kind::Raise, 19),
         "Raise command (display: increase, undervoltage)"},
        {"en lower under the overvoltage latch", 1, entry(Kind::Lower, 20),
         "Lower command (display: decrease, overvoltage)"},
        {"de raise", 0, entry(Kind::Raise, 17), "Befehl höher (Anzeige: höher)"},
        {"de raise under the undervoltage latch", 0, entry(Kind::Raise, 19),
         "Befehl höher (Anzeige: höher, Unterspannung)"},
        {"de lower under the overvoltage latch", 0, entry(Kind::Lower, 20),
         "Befehl tiefer (Anzeige: tiefer, Überspannung)"},
        {"es lower", 2, entry(Kind::Lower, 18), "Orden bajar (indicador: Bajar)"},
        {"es raise under the undervoltage latch", 2, entry(Kind::Raise, 19),
         "Orden subir (indicador: Subir, subtensión)"},
        {"en a command without a display state", 1, entry(Kind::Raise, 0), "Raise command"},
        // Taps, modes, programs by name.
        {"en tap", 1, entry(Kind::Tap, -2, 3), "Tap -2 -> 3"},
        {"de tap", 0, entry(Kind::Tap, 4, 3), "Stufe 4 -> 3"},
        {"en manual", 1, entry(Kind::Manual), "Manual"},
        {"de automatic", 0, entry(Kind::Automatic), "Automatik"},
        {"en program to master", 1, entry(Kind::Program, 0, 2), "Parallel program Auto -> Master"},
        {"en program slave to d I", 1, entry(Kind::Program, 1, 3), "Parallel program Slave -> d I"},
        {"en program d I capacitive", 1, entry(Kind::Program, 3, 131),
         "Parallel program d I -> ! d I (capacitive)"},
        {"de program capacitive back", 0, entry(Kind::Program, 131, 3),
         "Parallelprogramm ! d I (kapazitiv) -> d I"},
        {"es program d Isin S to d cos", 2, entry(Kind::Program, 4, 6),
         "Programa paralelo d Isin(p) S -> d cos(p)"},
        {"es program d Isin to capacitive", 2, entry(Kind::Program, 5, 131),
         "Programa paralelo d Isin(p) -> ! d I (capacitivo)"},
        {"en a program no regulator has stays a number", 1, entry(Kind::Program, 2, 9),
         "Parallel program Master -> 9"},
        // The network.
        {"en load", 1, entry(Kind::Load, 300, -150), "Load: Iw 300.0 A, Ib -150.0 A"},
        {"de line", 0, entry(Kind::Line, 0.25, 1.126), "Leitung: R 0.25 Ohm, X 1.13 Ohm"},
        {"es nominal", 2, entry(Kind::Nominal, 20000, 10000), "Tensión nominal 20000.0 -> 10000.0"},
        // Units, counted.
        {"en one unit added", 1, entry(Kind::UnitAdded, 1), "Unit added (1 unit)"},
        {"en two units added", 1, entry(Kind::UnitAdded, 2), "Unit added (2 units)"},
        {"de one unit left", 0, entry(Kind::UnitRemoved, 1), "Einheit entfernt (1 Einheit)"},
        {"de three units", 0, entry(Kind::UnitAdded, 3), "Einheit hinzugefügt (3 Einheiten)"},
        {"es one unit", 2, entry(Kind::UnitRemoved, 1), "Unidad eliminada (1 unidad)"},
        {"es four units", 2, entry(Kind::UnitAdded, 4), "Unidad añadida (4 unidades)"},
        // Files.
        {"en opened", 1, file(Kind::Opened, "/tmp/a,b.cfg"), "Opened: /tmp/a,b.cfg"},
        {"de saved", 0, file(Kind::Saved, "plant.cfg"), "Gespeichert: plant.cfg"},
        {"es file tap", 2, entry(Kind::FileTap, 2, 4), "Toma 2 -> 4 (del fichero)"},
        {"en a file name that looks like a format", 1, file(Kind::Opened, "100%s.cfg"),
         "Opened: 100%s.cfg"},
    };
    // The words depend on LanguageIndex at the time of the call, so it is set before each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        EXPECT_EQ(EventWords(c.event), c.expected);
        // Only supervisor entries show a face: every other kind gives image 0.
        EXPECT_EQ(EventFaceImage(c.event), 0);
    }
}

// Every verdict in the supervisor's own words on one line, with the face it showed; a state the
// supervisor does not have keeps its numbers rather than being named wrongly.
TEST_F(EventWordsTest, SupervisorVerdictsWithTheirFace) {
    // State 3 gives the sad face whatever its code, even the unknown code 9. States 0, 1, 2 and 4
    // give the smiling face, including the unnamed state 2.
    constexpr int kSad = 156;
    constexpr int kSmiling = 157;
    // Each case pairs the expected words with the face image that EventFaceImage must return for
    // the same event.
    const struct {
        Case words;
        int face;
    } cases[] = {
        {{"en undecided", 1, entry(Kind::Supervisor, 0, 0),
          "Supervisor (yellow, smiling face): not yet decided"},
         kSmiling},
        {{"en at rest", 1, entry(Kind::Supervisor, 1, 0),
          "Supervisor (yellow, smiling face): no errors found; every regulator at rest"},
         kSmiling},
        {{"en not at rest", 1, entry(Kind::Supervisor, 4, 0),
          "Supervisor (yellow, smiling face): no errors found; a regulator is not at rest"},
         kSmiling},
        {{"en deviation too small for unit B", 1, entry(Kind::Supervisor, 3, 1, 1),
          "Supervisor (red, sad face): VANTOR B:> max. deviation is too small"},
         kSad},
        {{"en short-circuit voltages", 1, entry(Kind::Supervisor, 3, 2),
          "Supervisor (red, sad face): the shortcut voltages of the transformers differs more "
          "than 20%"},
         kSad},
        {{"en phase", 1, entry(Kind::Supervisor, 3, 3),
          "Supervisor (red, sad face): the shortcut voltages of the transformers differs more "
          "than 20° in phase"},
         kSad},
        {{"en circulating current, capacitive d I named d I", 1,
          entry(Kind::Supervisor, 3, 4, 2, 131),
          "Supervisor (red, sad face): VANTOR C:> (d I) max. Icirc is too small"},
         kSad},
        {{"en unit 7 is H to the supervisor", 1, entry(Kind::Supervisor, 3, 1, 7),
          "Supervisor (red, sad face): VANTOR H:> max. deviation is too small"},
         kSad},
        {{"de undecided", 0, entry(Kind::Supervisor, 0, 0),
          "Supervisor (gelbes, lächelndes Gesicht): noch nicht entschieden"},
         kSmiling},
        {{"de at rest", 0, entry(Kind::Supervisor, 1, 0),
          "Supervisor (gelbes, lächelndes Gesicht): Keine Fehler feststellbar; alle Regler in "
          "Ruhe"},
         kSmiling},
        {{"de not at rest", 0, entry(Kind::Supervisor, 4, 0),
          "Supervisor (gelbes, lächelndes Gesicht): Keine Fehler feststellbar; ein Regler ist "
          "nicht in Ruhe"},
         kSmiling},
        {{"de deviation", 0, entry(Kind::Supervisor, 3, 1, 0),
          "Supervisor (rotes, trauriges Gesicht): VANTOR A:> zul. Regelabweichung ist zu klein"},
         kSad},
        {{"de short-circuit voltages", 0, entry(Kind::Supervisor, 3, 2),
          "Supervisor (rotes, trauriges Gesicht): Die Kurzschlußspannungen der Trafos "
          "unterscheiden sich um mehr als 20%"},
         kSad},
        {{"de phase", 0, entry(Kind::Supervisor, 3, 3),
          "Supervisor (rotes, trauriges Gesicht): Die Kurzschlußspannunge der Trafos "
          "unterscheiden sich in der Phase um mehr als 20°"},
         kSad},
        {{"de circulating current", 0, entry(Kind::Supervisor, 3, 4, 1, 5),
          "Supervisor (rotes, trauriges Gesicht): VANTOR B:> (d Isin(p)) Der zul. Ikr ist zu "
          "klein"},
         kSad},
        {{"es at rest", 2, entry(Kind::Supervisor, 1, 0),
          "Supervisor (cara amarilla y sonriente): No se han encontrado errores; todos los "
          "reguladores en reposo"},
         kSmiling},
        {{"es not at rest", 2, entry(Kind::Supervisor, 4, 0),
          "Supervisor (cara amarilla y sonriente): No se han encontrado errores; algún regulador "
          "no está en reposo"},
         kSmiling},
        {{"es undecided", 2, entry(Kind::Supervisor, 0, 0),
          "Supervisor (cara amarilla y sonriente): aún sin decidir"},
         kSmiling},
        {{"es deviation", 2, entry(Kind::Supervisor, 3, 1, 3),
          "Supervisor (cara roja y triste): VANTOR D:> Max. desviación es demasiado pequeña"},
         kSad},
        {{"es short-circuit voltages", 2, entry(Kind::Supervisor, 3, 2),
          "Supervisor (cara roja y triste): La tensión en cortocircuito de los transformadores "
          "difiere mas del 20%"},
         kSad},
        {{"es phase", 2, entry(Kind::Supervisor, 3, 3),
          "Supervisor (cara roja y triste): La tensión en cortocircuito de los transformadores "
          "difiere mas de 20° en fase"},
         kSad},
        {{"es circulating current", 2, entry(Kind::Supervisor, 3, 4, 0, 6),
          "Supervisor (cara roja y triste): VANTOR A:> (d cos(p)) Max. intensidad de "
          "cortocircuito demasiado pequeña"},
         kSad},
        {{"en a state there is not", 1, entry(Kind::Supervisor, 2, 0),
          "Supervisor: state 2, code 0"},
         kSmiling},
        {{"de a code there is not", 0, entry(Kind::Supervisor, 3, 9),
          "Überwachung: Zustand 3, Code 9"},
         kSad},
    };
    // Each verdict is checked three ways: its exact words, that it fits on one line, and its face.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.name);
        LanguageIndex = c.words.language;
        const std::string words = EventWords(c.words.event);
        EXPECT_EQ(words, c.words.expected);
        // Supervisor texts are single lines here, so a verdict never breaks a log row.
        EXPECT_EQ(words.find('\n'), std::string::npos);
        EXPECT_EQ(EventFaceImage(c.words.event), c.face);
    }
}

// DroppedEntriesWords takes only a count. In each language, 1 picks the singular noun, and 2, 3 or
// 250 pick the plural.
TEST_F(EventWordsTest, DroppedEntriesAreCounted) {
    const struct {
        const char* name;
        std::int32_t language;
        std::size_t count;
        const char* expected;
    } cases[] = {
        {"en one", 1, 1, "Older entries dropped from the log: 1 entry"},
        {"en many", 1, 250, "Older entries dropped from the log: 250 entries"},
        {"de one", 0, 1, "Ältere Einträge aus dem Protokoll verworfen: 1 Eintrag"},
        {"de two", 0, 2, "Ältere Einträge aus dem Protokoll verworfen: 2 Einträge"},
        {"es one", 2, 1, "Entradas antiguas descartadas del registro: 1 entrada"},
        {"es three", 2, 3, "Entradas antiguas descartadas del registro: 3 entradas"},
    };
    // The language is set per case for the same reason as in the other tests, and the fixture
    // restores it afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        EXPECT_EQ(DroppedEntriesWords(c.count), c.expected);
    }
}

} // namespace
} // namespace kelvra
