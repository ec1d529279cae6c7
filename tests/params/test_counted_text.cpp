// SPDX-License-Identifier: MIT
#include "kelvra/params/counted_text.h"

#include "kelvra/params/strings.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// LanguageIndex is global and the cases change it, so it is set back to 0 after the test.
class CountedTextTest : public ::testing::Test {
protected:
    void TearDown() override { LanguageIndex = 0; }
};

// The expected words show that languages 0, 1 and 2 are German, English and Spanish. A count of 1
// takes the singular, and 0 or larger counts take the plural. In English, -1 also takes the
// singular.
TEST_F(CountedTextTest, SingularForOneOnlyInEveryLanguage) {
    struct Case {
        const char* name;
        std::int32_t language;
        long count;
        CountedNoun noun;
        const char* expected;
    } cases[] = {
        {"de one step", 0, 1, CountedNoun::Step, "1 Schritt"},
        {"de two steps", 0, 2, CountedNoun::Step, "2 Schritte"},
        {"de no steps", 0, 0, CountedNoun::Step, "0 Schritte"},
        {"de one unit", 0, 1, CountedNoun::Unit, "1 Einheit"},
        {"de ten units", 0, 10, CountedNoun::Unit, "10 Einheiten"},
        {"en one step", 1, 1, CountedNoun::Step, "1 step"},
        {"en eleven steps", 1, 11, CountedNoun::Step, "11 steps"},
        {"en no steps", 1, 0, CountedNoun::Step, "0 steps"},
        {"en minus one step", 1, -1, CountedNoun::Step, "-1 step"},
        {"en one unit", 1, 1, CountedNoun::Unit, "1 unit"},
        {"en three units", 1, 3, CountedNoun::Unit, "3 units"},
        {"es one step", 2, 1, CountedNoun::Step, "1 paso"},
        {"es 21 steps", 2, 21, CountedNoun::Step, "21 pasos"},
        {"es one unit", 2, 1, CountedNoun::Unit, "1 unidad"},
        {"es two units", 2, 2, CountedNoun::Unit, "2 unidades"},
        {"de one action", 0, 1, CountedNoun::Action, "1 Aktion"},
        {"de no actions", 0, 0, CountedNoun::Action, "0 Aktionen"},
        {"en one action", 1, 1, CountedNoun::Action, "1 action"},
        {"en two actions", 1, 2, CountedNoun::Action, "2 actions"},
        {"es one action", 2, 1, CountedNoun::Action, "1 acción"},
        {"es five actions", 2, 5, CountedNoun::Action, "5 acciones"},
        {"de one entry", 0, 1, CountedNoun::Entry, "1 Eintrag"},
        {"de twelve entries", 0, 12, CountedNoun::Entry, "12 Einträge"},
        {"en one entry", 1, 1, CountedNoun::Entry, "1 entry"},
        {"en many entries", 1, 100000, CountedNoun::Entry, "100000 entries"},
        {"es one entry", 2, 1, CountedNoun::Entry, "1 entrada"},
        {"es two entries", 2, 2, CountedNoun::Entry, "2 entradas"},
    };
    // The language is set per case, since CountedText reads the global LanguageIndex rather than
    // taking it as an argument.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        EXPECT_EQ(CountedText(c.count, c.noun), c.expected);
    }
}

} // namespace
} // namespace kelvra
