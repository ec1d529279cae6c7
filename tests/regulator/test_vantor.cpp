// SPDX-License-Identifier: MIT
#include "kelvra/regulator/vantor.h"

#include "platform/core/profile_file.h"
#include "tests/regulator/regulator_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace kelvra {
namespace {

// Absolute tolerance for the EXPECT_NEAR checks on computed currents, influences and deviations;
// values that are only stored and read back are compared exactly instead.
constexpr double kVantorTolerance = 1e-9;

// Fixture for every test below: it takes window(), the message sink, the posted-command queue and
// publishOther from RegulatorFixture, and adds helpers that build a clVantor, read its values and
// read keys back from the files it writes.
class VantorTest : public test::RegulatorFixture {
protected:
    // Each regulator gets the fixture's window for the same index, so a command for that index is
    // expected at window(index); the caller owns the object, and destroying it releases the
    // channel slot, as EntersAndLeavesItsChannelSlot checks.
    std::unique_ptr<clVantor> regulator(int index = 0) {
        return std::make_unique<clVantor>(index, window(index));
    }
    // Setpoint 100 V with a band of exactly 1 V, so that x = U - 100.
    std::unique_ptr<clVantor> regulatorWithUnitBand(int index = 0) {
        auto v = regulator(index);
        v->SetVar(kVarRegRegelabw, 1.0);
        return v;
    }
    static double var(clVantor& v, std::uint32_t id) {
        // Starts from a sentinel that no value in these tables uses, so a GetVar that leaves the
        // value untouched shows up as -12345 instead of passing as zero; the return code of GetVar
        // is not checked here.
        double value = -12345.0;
        v.GetVar(id, value);
        return value;
    }
    std::string profile(const std::string& path, const char* key,
                        const std::string& section = "Regler 1") {
        // Reads one key from one section of a written file; an absent key returns "<missing>",
        // which matches no expected text, so a row that was never written fails visibly. The
        // section defaults to that of index 0.
        return getProfileString(path, section, key, "<missing>");
    }

    // Temporary directory that holds every configuration file the tests write or read.
    test::TempDir dir;
};

// ---------------------------------------------------------------------------------------------
// Construction, identity and the channel slot

TEST_F(VantorTest, StartsWithItsInitialValuesAndSetDefaultGivesTheTable) {
    // Each row pairs the value a new regulator starts with and the value SetDefault restores from
    // the table. They differ for ILimit (10, 20), IkrDI and IkrDS (20, 100), the limits BgDI,
    // BgDS, BgDIsin and BgDcos (5, 20) and Zeitverhalten (1, 0), so construction and SetDefault
    // are checked in two separate passes.
    struct Row {
        std::uint32_t id;
        double initial;
        double tableDefault;
    } rows[] = {
        {kVarRegSollwert, 100, 100},  {kVarRegRegelabw, 0.6, 0.6}, {kVarRegZeitfaktor, 1, 1},
        {kVarRegPNenn, 1e6, 1e6},     {kVarRegISteilheit, 5, 5},   {kVarRegILimit, 10, 20},
        {kVarRegLDC_R, 0, 0},         {kVarRegLDC_X, 0, 0},        {kVarRegIkrDI, 20, 100},
        {kVarRegBgDI, 5, 20},         {kVarRegIkrDS, 20, 100},     {kVarRegBgDS, 5, 20},
        {kVarRegIkrDIsin, 20, 20},    {kVarRegBgDIsin, 5, 20},     {kVarRegStDcos, 20, 20},
        {kVarRegBgDcos, 5, 20},       {kVarRegNetzCos, 1, 1},      {kVarRegIAngle, 0, 0},
        {kVarRegZeitverhalten, 1, 0}, {kVarRegStromPrg, 0, 0},     {kVarRegParaPrg, 0, 0},
        {kVarRegknI, 1000, 1000},     {kVarRegIRange, 0, 0},
    };
    auto v = regulator();
    for (const Row& row : rows) {
        // The id is streamed into the failure text because the rows carry no names of their own.
        EXPECT_DOUBLE_EQ(var(*v, row.id), row.initial) << row.id;
    }
    // A new regulator starts automatic, in display state kDisplayCreated, with an empty delay
    // integrator and with no latch and no pending request set.
    EXPECT_EQ(v->displayState(), kDisplayCreated);
    EXPECT_TRUE(v->isAutomatic());
    EXPECT_EQ(v->delayIntegrator(), 0.0);
    EXPECT_FALSE(v->commandLatch() || v->raiseRequestPending() || v->lowerRequestPending() ||
                 v->outsideBand() || v->overVoltageLatch() || v->underVoltageLatch());

    for (const Row& row : rows) {
        // SetDefault returns 0 for every id of the table, and the check after the loop shows that
        // none of them emits a message.
        EXPECT_EQ(v->SetDefault(row.id), 0);
        EXPECT_DOUBLE_EQ(var(*v, row.id), row.tableDefault) << row.id;
    }
    EXPECT_TRUE(sink.messages.empty());
}

// Section and name are built from the index as characters: the section is "Regler " plus the
// character '1' + index, the name 'A' + index plus a colon. For index 9, '1' + 9 is the character
// after '9', so the section becomes "Regler :" while the name is "J:".
TEST_F(VantorTest, SectionAndNameFollowTheIndex) {
    struct Case {
        int index;
        const char* section;
        const char* name;
    } cases[] = {
        {0, "Regler 1", "A:"},
        {7, "Regler 8", "H:"}, // H, although the unit labels skip it
        {8, "Regler 9", "I:"},
        {9, "Regler :", "J:"}, // the character after '9', not "10"
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels every failure inside this iteration with the index under test.
        SCOPED_TRACE(c.index);
        auto v = regulator(c.index);
        EXPECT_EQ(v->section(), c.section);
        EXPECT_EQ(v->GetName(), c.name);
        EXPECT_EQ(v->index(), c.index);
    }
}

// Follows the slot of index 3 from construction to destruction; the inner block ends the
// regulator's lifetime at its closing brace, so the checks after it see what the destructor left
// in the channel.
TEST_F(VantorTest, EntersAndLeavesItsChannelSlot) {
    {
        auto v = regulator(3);
        EXPECT_EQ(GET_PRESENT(3), 1);
        // Published before the first tick, so that the others' sums of rated powers include it.
        double power = 0.0;
        GET_NOM_POWER(3, power);
        EXPECT_EQ(power, 1e6);
        // A command queued for index 3 is posted to window(3), the window this regulator was built
        // with.
        QUEUE_COMMAND(3, 281);
        ASSERT_EQ(queue.posted.size(), 1u);
        EXPECT_EQ(queue.posted[0].target, window(3));

        // Leaves a measurement, a published current and raise and lower requests in the slot, so
        // the checks after the block show that the destructor resets each of them.
        measure(3, 100, 0.2, -0.1);
        v->Cycle();
        INC_REQ(3);
        DEC_REQ(3);
    }
    EXPECT_EQ(GET_PRESENT(3), 0);
    queue.posted.clear();
    // Queued again for the now empty index, the same command posts nothing at all.
    QUEUE_COMMAND(3, 281);
    EXPECT_TRUE(queue.posted.empty());
    // Nothing is left for a unit added later at this index.
    EXPECT_EQ(IS_INC(3), 0);
    EXPECT_EQ(IS_DEC(3), 0);
    double value = -1.0;
    double phase = 0.0;
    GET_NOM_POWER(3, value);
    EXPECT_EQ(value, 0.0);
    GET_CURRENT_PRIMARY(3, value, phase);
    EXPECT_EQ(value, 0.0);
}

// The factor is the nominal voltage divided by 100 and is read at construction: 110000 gives 1100
// and 400 gives 4. Changing the global alone leaves the factor at 1100 until LoadNominalVoltage
// reads it again.
TEST_F(VantorTest, VoltageTransformerFactorFollowsTheNominalVoltage) {
    Globals().SetVar(kVarNennspannung, 110000);
    auto v = regulator();
    EXPECT_DOUBLE_EQ(v->voltageTransformerFactor(), 1100.0);
    Globals().SetVar(kVarNennspannung, 400);
    EXPECT_DOUBLE_EQ(v->voltageTransformerFactor(), 1100.0); // only on request
    v->LoadNominalVoltage();
    EXPECT_DOUBLE_EQ(v->voltageTransformerFactor(), 4.0);
}

// ---------------------------------------------------------------------------------------------
// The parameter set

TEST_F(VantorTest, UnknownIdsShowTheRegulatorsOwnBoxes) {
    // Each case calls one member with an id (999) or a mode (7, -1) that the regulator does not
    // know, and expects exactly one exclamation box without owner, captioned by the member that
    // reports it; WriteVar's box carries the caption "GetVar:" and ReadVar's "GetIniName:".
    auto v = regulator();
    const std::string path = dir.file("unknown.cfg");
    struct Case {
        const char* caption;
        const char* text;
        // A plain function pointer is enough because none of the lambdas captures; the path gives
        // WriteVar and ReadVar a file name, although only the unknown id is under test.
        void (*call)(clVantor&, const std::string&);
    } cases[] = {
        {"VarCheck:", "ValID not defined",
         [](clVantor& r, const std::string&) {
             double value = 1.0;
             // The third argument 1 lets VarCheck report;
             // VarCheckClampsWithMessagesNamedByTheTable shows that 0 keeps it silent.
             EXPECT_EQ(r.VarCheck(999, value, 1), 1);
         }},
        {"clVantor::GetVarName:", "NameID not defined",
         [](clVantor& r, const std::string&) { EXPECT_STREQ(r.GetVarName(999), ""); }},
        {"GetIniName:", "NameID not defined",
         [](clVantor& r, const std::string&) { EXPECT_EQ(r.GetIniName(999), nullptr); }},
        {"GetVarFrac:", "NameID not defined",
         [](clVantor& r, const std::string&) { EXPECT_EQ(r.GetVarFrac(999), 0u); }},
        {"SetVar:", "NameID not defined",
         [](clVantor& r, const std::string&) { EXPECT_EQ(r.SetVar(999, 1.0), 1); }},
        {"GetVar:", "NameID not defined",
         [](clVantor& r, const std::string&) {
             double value = 5.0;
             EXPECT_EQ(r.GetVar(999, value), 1);
             // A failed GetVar sets the value to 0 instead of leaving the caller's 5 in place.
             EXPECT_EQ(value, 0.0);
         }},
        {"SetDefault:", "NameID not defined",
         [](clVantor& r, const std::string&) { EXPECT_EQ(r.SetDefault(999), 1); }},
        {"GetVar:", "NameID not defined",
         [](clVantor& r, const std::string& p) { EXPECT_EQ(r.WriteVar(nullptr, 999, p), 1); }},
        {"GetIniName:", "NameID not defined",
         [](clVantor& r, const std::string& p) { EXPECT_EQ(r.ReadVar(nullptr, 999, p), 1); }},
        {"clVantor::GetModeName:", "ModeID not defined",
         [](clVantor& r, const std::string&) { EXPECT_STREQ(r.GetModeName(7), ""); }},
        {"clVantor::GetModeName:", "ModeID not defined",
         [](clVantor& r, const std::string&) { EXPECT_STREQ(r.GetModeName(-1), ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.text);
        // The sink is cleared per case, so each count covers only that case's call.
        sink.clear();
        c.call(*v, path);
        EXPECT_EQ(sink.messages.size(), 1u);
        // Skipping the detail checks when the count is wrong keeps messages[0] from being read on
        // an empty vector.
        if (sink.messages.size() != 1u) {
            continue;
        }
        EXPECT_EQ(sink.messages[0].caption, c.caption);
        EXPECT_EQ(sink.messages[0].text, c.text);
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Exclamation);
        // None of these boxes names an owner, including those from ReadVar and WriteVar, which
        // receive nullptr.
        EXPECT_EQ(sink.messages[0].owner, nullptr);
    }
}

TEST_F(VantorTest, NamesOfVariablesAndModes) {
    auto v = regulator();
    // GetVarName returns the display text with its quotation marks, the form in which it appears
    // in VarCheck's messages, while GetIniName returns the bare key used in the file.
    EXPECT_STREQ(v->GetVarName(kVarRegSollwert), "\"setpoint\"");
    EXPECT_STREQ(v->GetVarName(kVarRegBgDcos), "\"limit\"");
    EXPECT_STREQ(v->GetVarName(kVarRegStDcos), "\"max. Icirc\"");
    EXPECT_STREQ(v->GetIniName(kVarRegStDcos), "RegStDcos");
    const char* modes[] = {"Auto",        "Slave",     "Master",  "d I",
                           "d Isin(p) S", "d Isin(p)", "d cos(p)"};
    // Modes 0 to 6 each have a name; 7 and -1 are the out-of-range cases of the previous test.
    for (int mode = 0; mode < 7; ++mode) {
        EXPECT_STREQ(v->GetModeName(mode), modes[mode]);
    }
    EXPECT_TRUE(sink.messages.empty());
}

// VarCheck returns 0 for a value in range, 2 when it raises the value to the minimum and 3 when it
// cuts it to the maximum: setpoint 40 becomes 50 with code 2, IkrDI 10000 becomes 9999 with code
// 3. IRange has no name text and reports "** Error **" in its place.
TEST_F(VantorTest, VarCheckClampsWithMessagesNamedByTheTable) {
    auto v = regulator();
    struct Case {
        std::uint32_t id;
        double in;
        int result;
        double out;
        const char* message;
    } cases[] = {
        {kVarRegSollwert, 50, 0, 50, nullptr},
        {kVarRegSollwert, 40, 2, 50, "Value for \"setpoint\" is too small"},
        {kVarRegIkrDI, 10000, 3, 9999, "Value for \"max. Icirc\" is too large"},
        // Variables without a name text still get a readable message.
        {kVarRegIRange, 2, 3, 1, "Value for ** Error ** is too large"},
        {kVarRegParaPrg, 10, 0, 10, nullptr},
    };
    for (const Case& c : cases) {
        sink.clear();
        double value = c.in;
        // The value is passed by reference and holds the clamped result afterwards.
        EXPECT_EQ(v->VarCheck(c.id, value, 1), c.result) << c.id;
        EXPECT_EQ(value, c.out) << c.id;
        if (c.message == nullptr) {
            EXPECT_TRUE(sink.messages.empty()) << c.id;
        } else {
            // sink.texts() lists only the message texts, so one expected vector checks both the
            // count and the wording.
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.id;
        }
    }
    sink.clear();
    double value = 40;
    // With the third argument 0 the same too-small setpoint still returns 2 but adds no message.
    EXPECT_EQ(v->VarCheck(kVarRegSollwert, value, 0), 2);
    EXPECT_TRUE(sink.messages.empty());
}

// For each of the four permissible circulating currents, SetVar keeps a positive value and stores
// 0 or a negative value as 0.000001, so the stored value is never zero.
TEST_F(VantorTest, PermissibleCirculatingCurrentsAreHeldAsCoefficients) {
    auto v = regulator();
    struct Case {
        double set;
        double got;
    } cases[] = {{40, 40}, {20, 20}, {0, 0.000001}, {-5, 0.000001}, {0.000001, 0.000001}};
    for (std::uint32_t id : {kVarRegIkrDI, kVarRegIkrDS, kVarRegIkrDIsin, kVarRegStDcos}) {
        for (const Case& c : cases) {
            EXPECT_EQ(v->SetVar(id, c.set), 0);
            // The read-back is compared within a tolerance relative to the expected value instead
            // of exactly.
            EXPECT_NEAR(var(*v, id), c.got, c.got * 1e-12) << id << " " << c.set;
        }
    }
}

// The decimals of the four circulating currents drop by one for each power of ten in knI: 1 gives
// 3, 10 gives 2, 999 still 1, 1000 and 9999 give 0, and 10000 gives -1, which WriteVar turns into
// six decimals ("20.000000").
TEST_F(VantorTest, DecimalsOfCirculatingCurrentsFollowTheCurrentTransformer) {
    auto v = regulator();
    struct Case {
        double knI;
        std::int32_t decimals;
        const char* written; // RegIkrDI=20
    } cases[] = {
        {1, 3, "20.000"}, {10, 2, "20.00"}, {999, 1, "20.0"},
        {1000, 0, "20"},  {9999, 0, "20"},  {10000, -1, "20.000000"},
    };
    const std::string path = dir.file("decimals.cfg");
    for (const Case& c : cases) {
        v->SetVar(kVarRegknI, c.knI);
        for (std::uint32_t id : {kVarRegIkrDI, kVarRegIkrDS, kVarRegIkrDIsin, kVarRegStDcos}) {
            // GetVarFrac returns an unsigned count, so the cast to a signed type reads the last
            // row as -1 rather than as a huge number.
            EXPECT_EQ(static_cast<std::int32_t>(v->GetVarFrac(id)), c.decimals) << c.knI;
        }
        // The limits and the other rows keep their table decimals.
        EXPECT_EQ(v->GetVarFrac(kVarRegBgDI), 0u);
        EXPECT_EQ(v->GetVarFrac(kVarRegIAngle), 1u);
        // Written with a null owner; the key is then read back as text so that the decimals can be
        // compared.
        EXPECT_EQ(v->WriteVar(nullptr, kVarRegIkrDI, path), 0);
        EXPECT_EQ(profile(path, "RegIkrDI"), c.written) << c.knI;
    }
}

// Enumeration ids are truncated toward zero, not rounded: 1.9 gives 1, 4.99 gives 4, 3.7 gives 3,
// -0.5 gives 0 and IRange 0.7 gives 0. knI keeps its fraction, and a setpoint of 200 is stored as
// it is, although ReadVar caps the same value at 150.
TEST_F(VantorTest, SetVarTruncatesEnumerationsAndPublishesRatedPower) {
    auto v = regulator();
    struct Case {
        std::uint32_t id;
        double set;
        double got;
    } cases[] = {
        {kVarRegZeitverhalten, 1.9, 1}, {kVarRegStromPrg, 4.99, 4}, {kVarRegParaPrg, 3.7, 3},
        {kVarRegParaPrg, -0.5, 0},      {kVarRegIRange, 0.7, 0},    {kVarRegknI, 1000.5, 1000.5},
        {kVarRegSollwert, 200, 200}, // SetVar does not check the limits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v->SetVar(c.id, c.set), 0);
        EXPECT_EQ(var(*v, c.id), c.got) << c.id << " " << c.set;
    }
    // A new rated power is published to the channel by SetVar itself, without waiting for a Cycle,
    // and no command is posted for it.
    v->SetVar(kVarRegPNenn, 2.5e6);
    double power = 0.0;
    GET_NOM_POWER(0, power);
    EXPECT_EQ(power, 2.5e6);
    EXPECT_TRUE(queue.posted.empty());
}

// The identification id holds no number: GetVar leaves the value at 42, and SetVar with a number
// returns 0 without touching the name. The name changes only through SetName, which keeps 19
// characters, so "Transformer feeder north" becomes "Transformer feeder " with its trailing blank.
TEST_F(VantorTest, IdentificationIsTheName) {
    auto v = regulator();
    double value = 42.0;
    EXPECT_EQ(v->GetVar(kVarRegKennung, value), 0);
    EXPECT_EQ(value, 42.0);
    EXPECT_EQ(v->SetVar(kVarRegKennung, 7.0), 0);
    EXPECT_EQ(v->GetName(), "A:");
    v->SetName("Transformer feeder north");
    EXPECT_EQ(v->GetName(), "Transformer feeder ");
    v->SetName("Größenänderungstrafo1"); // 21 characters, 24 bytes
    // The cut counts characters, not bytes, so the 19 kept characters end in "f" and no multibyte
    // character is split.
    EXPECT_EQ(v->GetName(), "Größenänderungstraf");
}

// A name goes into one line of the file and must come back from it: control characters are
// dropped wherever the name comes from, before the 19 characters are counted.
TEST_F(VantorTest, NameKeepsNoControlCharacters) {
    using namespace std::string_literals;
    // given is a std::string so that the s-suffixed literal of the Nul row keeps its zero byte;
    // built from a char pointer the name would end there. The rows drop C0 controls, DEL and the
    // C1 controls listed, and keep printable text such as the no-break space; the four CRs of the
    // last row go before 19 digits are counted.
    const struct {
        const char* name;
        std::string given;
        std::string kept;
    } cases[] = {
        {"CrInside", "Nord\rSüd", "NordSüd"},
        {"LineBreaks", "\r\nA\nB\r", "AB"},
        {"Nul", "A\0B"s, "AB"},
        {"TabAndOtherC0", "A\tB\x01\x1F", "AB"},
        {"Delete", "A\x7F", "A"},
        {"C1Controls", "A\u0081\u0085\u009F", "A"},
        {"PrintablesKept", "€ ä\u00A0ÿ‚", "€ ä\u00A0ÿ‚"},
        {"CountedAfterCleaning", "\r\r\r\r12345678901234567890", "1234567890123456789"},
    };
    // One regulator serves all rows; each SetName replaces the whole name, so no row depends on
    // the one before.
    auto v = regulator();
    for (const auto& c : cases) {
        v->SetName(c.given);
        EXPECT_EQ(v->GetName(), c.kept) << c.name;
    }
}

// A name read from a file with a lone CR inside its value must come out without it, and WriteAll
// must then write it as a value that the profile reader returns unchanged.
TEST_F(VantorTest, NameReadWithACarriageReturnCanBeWrittenBack) {
    const std::string path = dir.file("cr.cfg");
    // The literal is split after \xFC because a hex escape takes every following hex digit:
    // written in one piece, the d would become part of the escape.
    test::writeBytes(path, "[Regler 1]\r\nRegKennung=Nord\rS\xFC"
                           "d\r\n");
    auto v = regulator();
    EXPECT_EQ(v->ReadVar(this, kVarRegKennung, path), 0);
    EXPECT_EQ(v->GetName(), "NordSüd");
    const std::string saved = dir.file("saved.cfg");
    // WriteAll with the fixture as owner writes the whole set without any message.
    EXPECT_EQ(v->WriteAll(this, saved), 0);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(profile(saved, "RegKennung"), "NordSüd");
    EXPECT_EQ(profile(saved, "RegIRange"), "1A"); // the last row: all of the set is there
}

// Indexes 0, 1 and 3 are marked present before the regulator of index 2 is built. Becoming Master
// posts 215 to its own window and then 213 to each other present index in order; leaving Master
// for none posts 214 to each of the others.
TEST_F(VantorTest, ParallelProgramChangesNotifyTheOthers) {
    for (int j : {0, 1, 3}) {
        SET_PRESENT(j, window(j), 1);
    }
    auto v = regulator(2);
    // The helper compares and then clears the queue, so each check covers only the SetVar calls
    // made since the previous check.
    const auto posted = [this](std::initializer_list<test::PostedCommand> expected) {
        EXPECT_EQ(queue.posted, std::vector<test::PostedCommand>(expected));
        queue.posted.clear();
    };

    v->SetVar(kVarRegParaPrg, kProgramMaster);
    posted({{window(2), 215}, {window(0), 213}, {window(1), 213}, {window(3), 213}});
    // Master to another program than none leaves the Slaves alone.
    v->SetVar(kVarRegParaPrg, kProgramDI);
    posted({});
    v->SetVar(kVarRegParaPrg, kProgramMaster);
    // Returning to Master posts its commands again; they are cleared so that the next check shows
    // only what leaving Master posts.
    queue.posted.clear();
    v->SetVar(kVarRegParaPrg, kProgramNone);
    posted({{window(0), 214}, {window(1), 214}, {window(3), 214}});
    // None to none, and Slave to none, post nothing: only a Master being released notifies the
    // others.
    v->SetVar(kVarRegParaPrg, kProgramNone);
    posted({});
    v->SetVar(kVarRegParaPrg, kProgramSlave);
    v->SetVar(kVarRegParaPrg, kProgramNone);
    posted({});

    // The commands from other regulators change the program without any notification...
    v->SetMaster();
    EXPECT_EQ(v->parallelProgram(), kProgramMaster);
    v->SetSlave();
    EXPECT_EQ(v->parallelProgram(), kProgramSlave);
    v->SetNone();
    EXPECT_EQ(v->parallelProgram(), kProgramNone);
    posted({});
    // ...but a Master made by command is still released when set to none.
    v->SetMaster();
    v->SetVar(kVarRegParaPrg, kProgramNone);
    posted({{window(0), 214}, {window(1), 214}, {window(3), 214}});
}

// ---------------------------------------------------------------------------------------------
// Configuration files

TEST_F(VantorTest, WriteAllThenReadAllRestoresTheSet) {
    const std::string path = dir.file("roundtrip.cfg");
    struct Row {
        std::uint32_t id;
        double set;
        const char* written;
        double readBack;
    } rows[] = {
        {kVarRegSollwert, 104.5, "104.5", 104.5},
        {kVarRegRegelabw, 1.26, "1.3", 1.3}, // one decimal: rounded to the nearest
        {kVarRegZeitfaktor, 2.5, "2.5", 2.5},
        {kVarRegPNenn, 2.5e6, "2500000", 2.5e6},
        {kVarRegISteilheit, 7, "7", 7},
        {kVarRegILimit, 12, "12", 12},
        {kVarRegLDC_R, 1.25, "1.25", 1.25},
        {kVarRegLDC_X, 3.5, "3.50", 3.5},
        {kVarRegIkrDI, 0, "0", 0.000001}, // held as 0.000001, written with 0 decimals
        {kVarRegBgDI, 8, "8", 8},
        {kVarRegIkrDS, 45, "45", 45},
        {kVarRegBgDS, 9, "9", 9},
        {kVarRegIkrDIsin, 15, "15", 15},
        {kVarRegBgDIsin, 10, "10", 10},
        {kVarRegStDcos, 30, "30", 30},
        {kVarRegBgDcos, 11, "11", 11},
        {kVarRegNetzCos, 0.9, "0.90", 0.9},
        {kVarRegIAngle, 0.451, "0.5", 0.5},
        {kVarRegZeitverhalten, 2, "linear", 2},
        {kVarRegStromPrg, 4, "LDC", 4},
        {kVarRegParaPrg, kProgramDICapacitive, "D_I", kProgramDI},
        {kVarRegknI, 1000, "1000", 1000},
        {kVarRegIRange, 1, "5A", 1},
    };
    {
        // The writer lives in its own block and is gone before the file is read; setting ParaPrg
        // to the capacitive program posts nothing, as the check after the block confirms.
        auto writer = regulator();
        for (const Row& row : rows) {
            writer->SetVar(row.id, row.set);
        }
        writer->SetName("Feeder 7");
        EXPECT_EQ(writer->WriteAll(this, path), 0);
    }
    EXPECT_TRUE(queue.posted.empty());
    // The regulator of index 5 is used only for GetIniName and table(), which give the keys and
    // their order.
    auto names = regulator(5);
    EXPECT_EQ(profile(path, "RegKennung"), "Feeder 7");
    for (const Row& row : rows) {
        EXPECT_EQ(profile(path, names->GetIniName(row.id)), row.written) << row.id;
    }

    // The keys appear in the order of the table.
    const std::string bytes = test::readBytes(path);
    std::size_t previous = 0;
    for (const VarDef& def : names->table()) {
        const std::size_t at = bytes.find(std::string(def.key) + "=");
        EXPECT_NE(at, std::string::npos) << def.key;
        if (at == std::string::npos) {
            // A missing key has already failed the check above; skipping it keeps previous at the
            // last key found.
            continue;
        }
        EXPECT_GT(at, previous) << def.key;
        previous = at;
    }

    // A fresh regulator of the same index, and so of the same section, makes every checked value
    // come from the file rather than from a shared object.
    auto reader = regulator();
    EXPECT_EQ(reader->ReadAll(this, path), 0);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(reader->GetName(), "Feeder 7");
    for (const Row& row : rows) {
        EXPECT_NEAR(var(*reader, row.id), row.readBack, 1e-12) << row.id;
    }
}

// Each case writes a file holding the section and at most one line, optionally sets a starting
// value, then checks the result, the stored value and the single message. Words are matched with
// their case: "Lintor" gives 1, while "lintor" fails. A failed read stores the table default
// rather than keeping the starting value: Zeitverhalten becomes 0 after starting at 2.
TEST_F(VantorTest, ReadVarRules) {
    struct Case {
        const char* name;
        std::uint32_t id;
        const char* line; // nullptr: the key is missing
        std::optional<double> before;
        int result;
        double value;
        const char* messageArgs; // for text 1003 ("key=text"); "missing" for text 1004
    } cases[] = {
        {"word", kVarRegZeitverhalten, "RegZeitverhalten=Lintor", 2, 0, 1, nullptr},
        {"word, other case", kVarRegZeitverhalten, "RegZeitverhalten=lintor", 2, 1, 0,
         "RegZeitverhalten=lintor"},
        {"number for a word", kVarRegZeitverhalten, "RegZeitverhalten=7", 2, 1, 0,
         "RegZeitverhalten=7"},
        {"5A", kVarRegIRange, "RegIRange=5A", std::nullopt, 0, 1, nullptr},
        {"5 A", kVarRegIRange, "RegIRange=5 A", 1, 1, 0, "RegIRange=5 A"},
        {"D_I", kVarRegParaPrg, "RegParaPrg=D_I", std::nullopt, 0, 3, nullptr},
        {"DCos", kVarRegParaPrg, "RegParaPrg=DCos", std::nullopt, 0, 6, nullptr},
        {"Blindstrom", kVarRegStromPrg, "RegStromPrg=Blindstrom", std::nullopt, 0, 3, nullptr},
        {"clamped silently", kVarRegSollwert, "RegSollwert=200", std::nullopt, 0, 150, nullptr},
        {"too large for a double", kVarRegSollwert, "RegSollwert=1e999", std::nullopt, 0, 150,
         nullptr},
        {"too small for a double", kVarRegSollwert, "RegSollwert=-1e999", std::nullopt, 0, 50,
         nullptr},
        {"blanks trimmed", kVarRegSollwert, "RegSollwert =  98.5  ", std::nullopt, 0, 98.5,
         nullptr},
        {"not a number", kVarRegSollwert, "RegSollwert=1,5", 120, 1, 100, "RegSollwert=1,5"},
        {"zero circulating current", kVarRegIkrDI, "RegIkrDI=0", std::nullopt, 0, 0.000001,
         nullptr},
        {"negative circulating current", kVarRegIkrDI, "RegIkrDI=-3", std::nullopt, 0, 0.000001,
         nullptr},
        {"missing gives the table default", kVarRegILimit, nullptr, std::nullopt, 1, 20, "missing"},
        {"missing circulating current", kVarRegIkrDI, nullptr, std::nullopt, 1, 100, "missing"},
        {"the word Error counts as missing", kVarRegknI, "RegknI=Error", 50, 1, 1000, "missing"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("rules.cfg");
        // Lines end with CRLF; a case without a line leaves only the header, so its key is
        // missing.
        test::writeBytes(path, std::string("[Regler 1]\r\n") +
                                   (c.line != nullptr ? std::string(c.line) + "\r\n" : ""));
        auto v = regulator();
        // Where a starting value is set, it differs from both the default and the result, so the
        // check can tell a stored default from an untouched value: "not a number" starts at 120
        // and must end at 100.
        if (c.before) {
            v->SetVar(c.id, *c.before);
        }
        sink.clear();
        EXPECT_EQ(v->ReadVar(this, c.id, path), c.result) << c.name;
        // Blanks around key and value are trimmed ("98.5"), out-of-range numbers are clamped
        // without a message (200 and 1e999 to 150, -1e999 to 50), and the value "Error" is treated
        // like a missing key.
        EXPECT_NEAR(var(*v, c.id), c.value, 1e-12) << c.name;
        if (c.messageArgs == nullptr) {
            EXPECT_TRUE(sink.messages.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(sink.messages.size(), 1u) << c.name;
        if (sink.messages.size() != 1u) {
            continue;
        }
        // The message is owned by the object passed to ReadVar, here the fixture.
        EXPECT_EQ(sink.messages[0].owner, this);
        const std::string key = v->GetIniName(c.id);
        // A missing key names the key with "= " inside the quotation marks; an unreadable value
        // repeats the whole "key=text" line in parentheses.
        const std::string expected =
            std::string(c.messageArgs) == "missing"
                ? "Error in CFG-file: keyword \"" + key + "= \"not found\ndefault values are used"
                : "Error in CFG-file (" + std::string(c.messageArgs) + ")\ndefault values are used";
        EXPECT_EQ(sink.messages[0].text, expected) << c.name;
    }
}

// A name read from a file is cut like one passed to SetName: "Feeder " plus 12 digits makes 19
// characters.
TEST_F(VantorTest, ReadingTheIdentificationSetsTheName) {
    const std::string path = dir.file("name.cfg");
    test::writeBytes(path, "[Regler 1]\r\nRegKennung=Feeder 12345678901234567890\r\n");
    auto v = regulator();
    EXPECT_EQ(v->ReadVar(nullptr, kVarRegKennung, path), 0);
    EXPECT_EQ(v->GetName(), "Feeder 123456789012");

    test::writeBytes(path, "[Regler 1]\r\n");
    // Without the key the read fails with one message and leaves the name as it was.
    EXPECT_EQ(v->ReadVar(nullptr, kVarRegKennung, path), 1);
    EXPECT_EQ(v->GetName(), "Feeder 123456789012"); // its default is no name at all
    EXPECT_EQ(sink.messages.size(), 1u);
}

// The reader trims a value and takes off a pair of quotation marks around it; a name with
// either at its ends (a long name cut to 19 characters may end in a blank) must still come back
// from the file as it was, or every Save and Open would change it.
TEST_F(VantorTest, EveryNameReadsBackAsItWasWritten) {
    struct Case {
        const char* name;
        std::string regulatorName;
        std::string line; // as written into the file
    };
    const Case cases[] = {
        {"plain", "Feeder 7", "RegKennung=Feeder 7"},
        {"empty", "", "RegKennung="},
        {"one quotation mark", "\"", "RegKennung=\""},
        {"quotation marks inside", "a \"b\" c", "RegKennung=a \"b\" c"},
        {"trailing blank", "123456789012345678 ", "RegKennung=\"123456789012345678 \""},
        {"leading blank", " Feeder", "RegKennung=\" Feeder\""},
        {"blank before a cut", "Feeder 7 ", "RegKennung=\"Feeder 7 \""},
        {"double quotes", "\"North\"", "RegKennung=\"\"North\"\""},
        {"single quotes", "'North'", "RegKennung=\"'North'\""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("name.cfg");
        // The file is removed first, so each case reads only the line it wrote and the find below
        // cannot match an earlier case.
        std::filesystem::remove(path);
        auto writer = regulator();
        writer->SetName(c.regulatorName);
        ASSERT_EQ(writer->WriteVar(nullptr, kVarRegKennung, path), 0) << c.name;
        // The line must appear exactly, with CRLF: names with a leading or trailing blank, or
        // enclosed in double or single quotes, are wrapped in double quotes, while a lone
        // quotation mark and quotes inside the name stay bare.
        EXPECT_NE(test::readBytes(path).find(c.line + "\r\n"), std::string::npos) << c.name;
        auto reader = regulator();
        EXPECT_EQ(reader->ReadVar(nullptr, kVarRegKennung, path), 0) << c.name;
        EXPECT_EQ(reader->GetName(), c.regulatorName) << c.name;
    }

    // A name read from a file and cut to 19 characters keeps its blank through Save and Open.
    const std::string path = dir.file("long.cfg");
    test::writeBytes(path, "[Regler 1]\r\nRegKennung=123456789012345678 and more\r\n");
    auto first = regulator();
    ASSERT_EQ(first->ReadVar(nullptr, kVarRegKennung, path), 0);
    ASSERT_EQ(first->WriteVar(nullptr, kVarRegKennung, path), 0);
    auto second = regulator();
    ASSERT_EQ(second->ReadVar(nullptr, kVarRegKennung, path), 0);
    EXPECT_EQ(second->GetName(), first->GetName());
    EXPECT_TRUE(sink.messages.empty());
}

// One bad value (abc) and two good ones: ReadAll still returns 0 and reads all 24 rows, the
// identification plus the 23 of the table. The 22 messages come in row order, missing RegKennung
// first, and each failed row holds its table default, so the setpoint set to 120 becomes 100 and
// ILimit 20 rather than the 10 a new regulator starts with.
TEST_F(VantorTest, ReadAllReadsEveryRowWhateverFails) {
    const std::string path = dir.file("partial.cfg");
    test::writeBytes(path, "[Regler 1]\r\nRegSollwert=abc\r\nRegknI=10\r\nRegIRange=5A\r\n");
    auto v = regulator();
    v->SetVar(kVarRegSollwert, 120);
    EXPECT_EQ(v->ReadAll(nullptr, path), 0);
    // 24 rows, two of them good.
    ASSERT_EQ(sink.messages.size(), 22u);
    EXPECT_EQ(sink.messages[0].text,
              "Error in CFG-file: keyword \"RegKennung= \"not found\ndefault values are used");
    EXPECT_EQ(sink.messages[1].text,
              "Error in CFG-file (RegSollwert=abc)\ndefault values are used");
    EXPECT_EQ(var(*v, kVarRegSollwert), 100);
    EXPECT_EQ(var(*v, kVarRegknI), 10);
    EXPECT_EQ(var(*v, kVarRegIRange), 1);
    EXPECT_EQ(var(*v, kVarRegZeitverhalten), 0);
    EXPECT_EQ(var(*v, kVarRegIkrDI), 100);
    EXPECT_EQ(var(*v, kVarRegILimit), 20);

    sink.clear();
    // A missing file reports every one of the 24 rows and still returns 0.
    EXPECT_EQ(v->ReadAll(nullptr, dir.file("absent.cfg")), 0);
    EXPECT_EQ(sink.messages.size(), 24u);
}

// Reading RegParaPrg=Master posts just as SetVar does: 215 to its own window, then 213 to index 4,
// the only other present index.
TEST_F(VantorTest, ReadingMasterNotifiesLikeSetVar) {
    SET_PRESENT(4, window(4), 1);
    const std::string path = dir.file("master.cfg");
    test::writeBytes(path, "[Regler 1]\r\nRegParaPrg=Master\r\n");
    auto v = regulator();
    EXPECT_EQ(v->ReadVar(nullptr, kVarRegParaPrg, path), 0);
    const std::vector<test::PostedCommand> expected = {{window(0), 215}, {window(4), 213}};
    EXPECT_EQ(queue.posted, expected);
}

// SetVar stores numbers that have no word; WriteVar writes them as digits, and ReadVar then
// rejects those digits with result 1, the table default 0 and the "key=text" message.
TEST_F(VantorTest, ValuesWithoutAWordAreWrittenAsNumbersAndRejectedOnReading) {
    const std::string path = dir.file("numbers.cfg");
    auto v = regulator();
    struct Case {
        std::uint32_t id;
        double value;
        const char* written;
        double readBack;
    } cases[] = {
        {kVarRegZeitverhalten, 7, "7", 0},
        {kVarRegStromPrg, 10, "10", 0},
        {kVarRegParaPrg, 8, "8", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        v->SetVar(c.id, c.value);
        EXPECT_EQ(v->WriteVar(nullptr, c.id, path), 0);
        EXPECT_EQ(profile(path, v->GetIniName(c.id)), c.written);
        sink.clear();
        EXPECT_EQ(v->ReadVar(nullptr, c.id, path), 1);
        EXPECT_EQ(var(*v, c.id), c.readBack);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error in CFG-file (" +
                                                         std::string(v->GetIniName(c.id)) + "=" +
                                                         c.written + ")\ndefault values are used"});
    }
}

// For index 9 every key goes under "Regler :"; a new regulator writes its setpoint with one
// decimal as "100.0", its name "J:" as the identification and its starting Zeitverhalten 1 as
// "Lintor".
TEST_F(VantorTest, TenthRegulatorWritesItsColonSection) {
    const std::string path = dir.file("ten.cfg");
    auto v = regulator(9);
    EXPECT_EQ(v->WriteAll(nullptr, path), 0);
    EXPECT_EQ(profile(path, "RegSollwert", "Regler :"), "100.0");
    EXPECT_EQ(profile(path, "RegKennung", "Regler :"), "J:");
    EXPECT_EQ(profile(path, "RegZeitverhalten", "Regler :"), "Lintor");
}

// A path inside a folder that does not exist makes WriteAll return 1 with exactly one message,
// owned by the caller, rather than one message per row.
TEST_F(VantorTest, WriteFailureStopsWithOneMessage) {
    auto v = regulator();
    EXPECT_EQ(v->WriteAll(this, dir.file("no/such/folder/x.cfg")), 1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the CFG-file");
    EXPECT_EQ(sink.messages[0].owner, this);
}

// ---------------------------------------------------------------------------------------------
// The control step

struct DelayCase {
    const char* name;
    int behaviour;
    double timeFactor;
    double voltage;
    int requestStep; // 0: never within 100 steps
    // Whether the expected command lowers (x > 0) or raises (x < 0).
    bool lower;
};

// Each row gives the step of the first command: at x = 2 Lintor waits 11 steps, dU*t = konst 16
// and linear 25, while linear at x = 9 needs only 3. A time factor of 0.5 shortens Lintor to 5
// steps, a factor of 2 stretches dU*t = konst to 31, and at the band edge x = 1 Lintor waits 31.
TEST_F(VantorTest, DelayUntilTheCommandFollowsTheTimeBehaviour) {
    const DelayCase cases[] = {
        {"dU*t = konst, x = 2", kTimeDutKonst, 1, 102, 16, true},
        {"Lintor, x = 2", kTimeLintor, 1, 102, 11, true},
        {"linear, x = 2", kTimeLinear, 1, 102, 25, true},
        {"linear, x = 9", kTimeLinear, 1, 109, 3, true},
        {"linear, x = 9.5", kTimeLinear, 1, 109.5, 4, true},
        {"Lintor, x = -2", kTimeLintor, 1, 98, 11, false},
        {"Lintor at the band edge", kTimeLintor, 1, 101, 31, true},
        {"Lintor, time factor 0.5", kTimeLintor, 0.5, 102, 5, true},
        {"dU*t = konst, time factor 2", kTimeDutKonst, 2, 102, 31, true},
        {"unknown behaviour never fills", 3, 1, 102, 0, true},
        {"x = 0.5 inside the band", kTimeLintor, 1, 100.5, 0, true},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelInit();
        auto v = regulatorWithUnitBand();
        v->SetVar(kVarRegZeitverhalten, c.behaviour);
        v->SetVar(kVarRegZeitfaktor, c.timeFactor);
        measure(0, c.voltage);
        // Only |x| < 1 counts as inside, so the band edge row at 101 V (x = 1) waits with
        // kDisplayOutsideBand.
        const bool inside = std::fabs(c.voltage - 100.0) < 1.0;
        const int waitingState = inside ? kDisplayInsideBand : kDisplayOutsideBand;
        // The integrator must stay 0 only inside the band or under the unknown behaviour 3; in
        // every other row it fills while the row waits.
        const bool integratorStaysEmpty = inside || c.behaviour == 3;
        // requestStep 0 runs 100 steps and expects no command in any of them.
        const int steps = c.requestStep == 0 ? 100 : c.requestStep;
        for (int step = 1; step <= steps; ++step) {
            v->Cycle();
            // The flags are read after each Cycle; as the next test shows, they drop back to 0 on
            // a tick without a command, so they hold only that tick's command.
            const int raised = IS_INC(0);
            const int lowered = IS_DEC(0);
            if (step < c.requestStep || c.requestStep == 0) {
                EXPECT_EQ(raised + lowered, 0) << "step " << step;
                EXPECT_EQ(v->displayState(), waitingState) << "step " << step;
                if (integratorStaysEmpty) {
                    EXPECT_EQ(v->delayIntegrator(), 0.0) << "step " << step;
                }
                // The same three checks, combined into one bool, decide whether to go on to the
                // next step.
                const bool waited = raised + lowered == 0 && v->displayState() == waitingState &&
                                    (!integratorStaysEmpty || v->delayIntegrator() == 0.0);
                if (!waited) {
                    break; // the later steps of this row would only repeat the fault
                }
            } else {
                // At the request step exactly one command goes out in the expected direction, and
                // the integrator is emptied again.
                EXPECT_EQ(lowered, c.lower ? 1 : 0);
                EXPECT_EQ(raised, c.lower ? 0 : 1);
                EXPECT_EQ(v->displayState(), c.lower ? kDisplayLower : kDisplayRaise);
                EXPECT_EQ(v->delayIntegrator(), 0.0);
            }
        }
    }
}

// At 140 V, x = 40 and a lower is due on every tick, yet commands go out only on ticks 1, 3 and 5;
// ticks 2 and 4 show kDisplayOutsideBand. 140 V also lies above the over-voltage threshold, so
// each command shows as kDisplayLowerOverVoltage.
TEST_F(VantorTest, CommandsOfTheTickAreAtLeastTwoTicksApart) {
    auto v = regulatorWithUnitBand();
    v->SetVar(kVarRegZeitverhalten, kTimeDutKonst);
    measure(0, 140); // x = 40: the integrator is full at every step
    const int lowered[] = {1, 0, 1, 0, 1};
    const int display[] = {kDisplayLowerOverVoltage, kDisplayOutsideBand, kDisplayLowerOverVoltage,
                           kDisplayOutsideBand, kDisplayLowerOverVoltage};
    for (int step = 0; step < 5; ++step) {
        v->Cycle();
        EXPECT_EQ(IS_DEC(0), lowered[step]) << step;
        EXPECT_EQ(v->displayState(), display[step]) << step;
        // The request of the blocked tick waits for the next one.
        EXPECT_EQ(v->lowerRequestPending(), lowered[step] == 0) << step;
    }
}

// The automatic lower at 140 V sets the command latch; a window command followed by
// StepAfterCommand ends the latch and re-evaluates the band, so the next Cycle lowers at once
// instead of skipping a tick.
TEST_F(VantorTest, StepAfterCommandEndsTheCommandLatch) {
    auto v = regulatorWithUnitBand();
    v->SetVar(kVarRegZeitverhalten, kTimeDutKonst);
    measure(0, 140);
    v->Cycle();
    EXPECT_EQ(IS_DEC(0), 1);
    EXPECT_TRUE(v->commandLatch());

    // A window command right after the automatic one.
    v->Lower();
    EXPECT_EQ(v->displayState(), kDisplayLower);
    EXPECT_EQ(IS_DEC(0), 1);
    // StepAfterCommand replaces the command display with the band state and leaves the lower
    // request pending.
    v->StepAfterCommand();
    EXPECT_EQ(v->displayState(), kDisplayOutsideBand);
    EXPECT_FALSE(v->commandLatch());
    EXPECT_TRUE(v->lowerRequestPending());
    v->Cycle();
    EXPECT_EQ(IS_DEC(0), 1); // not locked out

    // At 100.2 V (x = 0.2) the same call shows kDisplayInsideBand.
    measure(0, 100.2);
    v->StepAfterCommand();
    EXPECT_EQ(v->displayState(), kDisplayInsideBand);
}

// In manual mode at x = 20, thirty Cycles give no command, no integrator and no over-voltage
// latch, yet the band state is still evaluated; Raise still commands, and after SetAuto the
// starting behaviour Lintor lowers on the first Cycle.
TEST_F(VantorTest, ManualModeComputesTheBandButNeverRequests) {
    auto v = regulatorWithUnitBand();
    measure(0, 120);
    v->SetManual();
    EXPECT_FALSE(v->isAutomatic());
    for (int step = 0; step < 30; ++step) {
        v->Cycle();
        ASSERT_EQ(IS_INC(0) + IS_DEC(0), 0);
        ASSERT_EQ(v->delayIntegrator(), 0.0);
        ASSERT_FALSE(v->overVoltageLatch());
    }
    EXPECT_EQ(v->displayState(), kDisplayOutsideBand);
    EXPECT_TRUE(v->outsideBand());

    v->Raise(); // the button "H"
    EXPECT_EQ(IS_INC(0), 1);
    EXPECT_EQ(v->displayState(), kDisplayRaise);
    v->StepAfterCommand();
    EXPECT_EQ(v->displayState(), kDisplayOutsideBand);

    v->SetAuto();
    EXPECT_TRUE(v->isAutomatic());
    v->Cycle();
    EXPECT_EQ(IS_DEC(0), 1); // Lintor at x = 20: at once
}

// SetManual clears the command latch left by the automatic lower and shows the band state, so
// after SetAuto the very next Cycle lowers instead of skipping a tick as in the two-tick test.
TEST_F(VantorTest, ManualModeEndsACommandLatch) {
    auto v = regulatorWithUnitBand();
    v->SetVar(kVarRegZeitverhalten, kTimeDutKonst);
    measure(0, 140);
    v->Cycle();
    EXPECT_EQ(IS_DEC(0), 1);
    v->SetManual();
    EXPECT_FALSE(v->commandLatch());
    EXPECT_EQ(v->displayState(), kDisplayOutsideBand);
    v->SetAuto();
    v->Cycle();
    EXPECT_EQ(IS_DEC(0), 1);
}

// Each step gives the voltage, the latch expected afterwards, the display and whether the tick
// commands. The over-voltage threshold lies between 109.98 and 109.995 V and the under-voltage one
// between 90.005 and 90.02 V. The over latch survives the first step back in the band; afterwards
// it clears at 100.5, clears at once at 99.5, and stays at exactly 100.
TEST_F(VantorTest, VoltageLatchesChooseTheDisplayOfTheCommand) {
    struct Step {
        double voltage;
        bool latch;
        int display;
        int command; // 1 when the tick issues its command
    };
    struct Case {
        const char* name;
        bool over;
        std::vector<Step> steps;
    } cases[] = {
        {"over voltage, back inside the band while above the setpoint",
         true,
         {{111, true, kDisplayLowerOverVoltage, 1},
          {111, true, kDisplayOutsideBand, 0},
          // Still set: the previous step was outside the band; the pending lower goes out.
          {100.5, true, kDisplayLowerOverVoltage, 1},
          {100.5, false, kDisplayInsideBand, 0}}},
        {"over voltage, below the setpoint",
         true,
         {{111, true, kDisplayLowerOverVoltage, 1}, {99.5, false, kDisplayInsideBand, 0}}},
        {"over voltage, exactly at the setpoint",
         true,
         {{111, true, kDisplayLowerOverVoltage, 1},
          {100, true, kDisplayInsideBand, 0},
          {100, true, kDisplayInsideBand, 0}}},
        {"under voltage",
         false,
         {{89, true, kDisplayRaiseUnderVoltage, 1},
          {89, true, kDisplayOutsideBand, 0},
          {100.5, false, kDisplayRaise, 1}}},
        {"over voltage threshold", true, {{109.995, true, kDisplayOutsideBand, 0}}},
        {"below the over voltage threshold", true, {{109.98, false, kDisplayOutsideBand, 0}}},
        {"under voltage threshold", false, {{90.005, true, kDisplayOutsideBand, 0}}},
        {"above the under voltage threshold", false, {{90.02, false, kDisplayOutsideBand, 0}}},
    };
    for (const Case& c : cases) {
        ChannelInit();
        auto v = regulatorWithUnitBand();
        // One-step rows use behaviour 3, under which the delay never fills, so no command
        // interferes and only latch and display are checked.
        if (c.steps.size() == 1) {
            v->SetVar(kVarRegZeitverhalten, 3); // only the latch is of interest
        }
        // n numbers the steps from 1 in the failure texts.
        int n = 0;
        for (const Step& s : c.steps) {
            ++n;
            measure(0, s.voltage);
            v->Cycle();
            EXPECT_EQ(c.over ? v->overVoltageLatch() : v->underVoltageLatch(), s.latch)
                << c.name << " step " << n;
            EXPECT_EQ(v->displayState(), s.display) << c.name << " step " << n;
            EXPECT_EQ(IS_INC(0) + IS_DEC(0), s.command) << c.name << " step " << n;
        }
    }
}

// ControlStep is called directly instead of Cycle; after SetManual it clears the over-voltage
// latch set at 111 V, and at 80 V it sets no under-voltage latch.
TEST_F(VantorTest, ManualModeClearsTheVoltageLatches) {
    auto v = regulatorWithUnitBand();
    v->SetVar(kVarRegZeitverhalten, 3);
    measure(0, 111);
    v->ControlStep();
    EXPECT_TRUE(v->overVoltageLatch());
    v->SetManual();
    v->ControlStep();
    EXPECT_FALSE(v->overVoltageLatch());
    measure(0, 80);
    v->ControlStep();
    EXPECT_FALSE(v->underVoltageLatch());
}

// Cycle publishes the secondary current times knI as the primary current, 0.25 A × 1000 = 250 A
// with the phase -0.3 unchanged, and writes its rated power 1e6 over the 5.0 put into the slot.
TEST_F(VantorTest, CyclePublishesThePrimaryCurrentAndRatedPower) {
    auto v = regulator(4);
    measure(4, 100, 0.25, -0.3);
    SET_NOM_POWER(4, 5.0);
    v->Cycle();
    double current = 0.0;
    double phase = 0.0;
    GET_CURRENT_PRIMARY(4, current, phase);
    EXPECT_NEAR(current, 250.0, kVantorTolerance);
    EXPECT_NEAR(phase, -0.3, kVantorTolerance);
    double power = 0.0;
    GET_NOM_POWER(4, power);
    EXPECT_EQ(power, 1e6);
}

// ISteilheit keeps its starting 5 %, and all published slots count, index 0 included. Apparent
// adds magnitudes, (250 + 150) / 1000 × 5 % × 100 V = 2 V, although the phases differ; a limit of
// 1 cuts this to 1, and the 5 A range divides by 5, giving 0.4. Active: 400 × cos(π/3) = 200 A
// gives 1 V. Reactive: 2 × 200 × sin(π/6) = 200 A gives 1 V, and the capacitive -1 V ignores the
// 0.5 limit.
TEST_F(VantorTest, CurrentInfluenceCorrection) {
    const double pi = std::numbers::pi;
    struct Published {
        int index;
        double current; // primary A
        double phase;
    };
    struct Case {
        const char* name;
        int kind;
        double limit;
        int rangeSelector;
        std::vector<Published> regulators;
        double expected; // V
    } cases[] = {
        {"apparent", kInfluenceApparent, 10, 0, {{0, 250, -0.4}, {1, 150, 0.3}}, 2},
        {"apparent, limited", kInfluenceApparent, 1, 0, {{0, 250, -0.4}, {1, 150, 0.3}}, 1},
        {"apparent, 5 A secondary",
         kInfluenceApparent,
         10,
         1,
         {{0, 250, -0.4}, {1, 150, 0.3}},
         0.4},
        {"active", kInfluenceActive, 10, 0, {{0, 400, -pi / 3}}, 1},
        {"reactive, lagging", kInfluenceReactive, 10, 0, {{0, 200, -pi / 6}, {2, 200, -pi / 6}}, 1},
        {"reactive, capacitive is not limited", kInfluenceReactive, 0.5, 0, {{0, 400, pi / 6}}, -1},
        {"line drop", kInfluenceLdc, 10, 0, {{0, 100, -0.3}, {1, 100, -0.3}}, 5.185627758731698},
        {"line drop, limited", kInfluenceLdc, 2, 0, {{0, 100, -0.3}, {1, 100, -0.3}}, 2},
    };
    for (const Case& c : cases) {
        ChannelInit();
        auto v = regulator();
        v->SetVar(kVarRegStromPrg, c.kind);
        v->SetVar(kVarRegILimit, c.limit);
        v->SetVar(kVarRegIRange, c.rangeSelector);
        v->SetVar(kVarRegLDC_R, 2);
        v->SetVar(kVarRegLDC_X, 4);
        for (const Published& p : c.regulators) {
            publishOther(p.index, p.current, p.phase);
        }
        EXPECT_NEAR(v->currentInfluence(100.0), c.expected, kVantorTolerance) << c.name;
    }
}

// At 102 V with the unit band x = 2; the apparent influence of 250 + 150 A takes 2 V off and
// brings the regulator inside the band, while kInfluenceNone and the unknown kind 7 leave it
// outside.
TEST_F(VantorTest, CurrentInfluenceShiftsTheDeviation) {
    struct Case {
        const char* name;
        int kind;
        int display;
    } cases[] = {
        {"apparent current cancels 2 V", kInfluenceApparent, kDisplayInsideBand},
        {"none", kInfluenceNone, kDisplayOutsideBand},
        {"unknown kind has no effect", 7, kDisplayOutsideBand},
    };
    for (const Case& c : cases) {
        ChannelInit();
        auto v = regulatorWithUnitBand();
        v->SetVar(kVarRegStromPrg, c.kind);
        measure(0, 102, 0.25, 0.0); // 250 A primary after the Cycle publishes it
        publishOther(1, 150, 0.0);
        v->Cycle();
        EXPECT_EQ(v->displayState(), c.display) << c.name;
    }
}

TEST_F(VantorTest, ParallelCorrectionEntersTheDeviation) {
    struct Case {
        const char* name;
        double ownCurrent;   // secondary A
        double otherCurrent; // primary A
        bool lower;
    } cases[] = {
        {"more than its share", 0.6, 0, true},
        // A little current: none at all would have the phase of a zero phasor, +90 degrees.
        {"less than its share", 0.001, 600, false},
    };
    for (const Case& c : cases) {
        ChannelInit();
        auto v = regulatorWithUnitBand();
        v->SetVar(kVarRegParaPrg, kProgramDI);
        v->SetVar(kVarRegBgDI, 20);
        measure(0, 100, c.ownCurrent, -0.1);
        publishOther(1, c.otherCurrent, -0.1);
        v->Cycle(); // x = ±15 at U = Us: Lintor needs one step
        EXPECT_EQ(IS_DEC(0), c.lower ? 1 : 0) << c.name;
        EXPECT_EQ(IS_INC(0), c.lower ? 0 : 1) << c.name;
    }
}

TEST_F(VantorTest, DeltaIEntersAndLeavesItsCapacitiveState) {
    auto v = regulatorWithUnitBand();
    v->SetVar(kVarRegParaPrg, kProgramDI);
    const auto measureBoth = [this](double phase) {
        measure(0, 102, 0.1, phase);
        publishOther(1, 100, phase);
    };
    measureBoth(-0.02);
    v->Cycle();
    v->Cycle();
    const double accumulated = v->delayIntegrator();
    ASSERT_GT(accumulated, 0.0);

    struct Step {
        double phase;
        int program;
        bool integratorKept;
    } steps[] = {
        {0.01, kProgramDICapacitive, true}, // switches, no decision
        {-0.02, kProgramDICapacitive, false},
        {-0.06, kProgramDI, true},
    };
    for (const Step& s : steps) {
        measureBoth(s.phase);
        const double before = v->delayIntegrator();
        v->Cycle();
        EXPECT_EQ(v->parallelProgram(), s.program) << s.phase;
        EXPECT_EQ(v->delayIntegrator() == before, s.integratorKept) << s.phase;
        EXPECT_EQ(IS_INC(0) + IS_DEC(0), 0) << s.phase;
        if (s.program == kProgramDICapacitive) {
            // While the program is capacitive the display text is "! d I"; after returning it
            // reads "d I" again.
            EXPECT_EQ(v->DisplayText(), "! d I");
        }
    }
    EXPECT_EQ(v->DisplayText(), "d I");
}

// Slave and programs 7 and 10 end the step early: after the integrator fills at 102 V, twenty
// Cycles at the setpoint leave it unchanged, together with the outside-band flag and display, and
// send no command.
TEST_F(VantorTest, StepsEndingEarlyKeepTheIntegrator) {
    struct Case {
        const char* name;
        int program;
    } cases[] = {{"Slave", kProgramSlave}, {"unknown program", 7}, {"program 10", 10}};
    for (const Case& c : cases) {
        ChannelInit();
        auto v = regulatorWithUnitBand();
        measure(0, 102);
        v->Cycle();
        v->Cycle();
        const double kept = v->delayIntegrator();
        EXPECT_GT(kept, 0.0) << c.name;
        v->SetVar(kVarRegParaPrg, c.program);
        measure(0, 100); // would be inside the band
        for (int step = 0; step < 20; ++step) {
            v->Cycle();
        }
        EXPECT_EQ(v->delayIntegrator(), kept) << c.name;
        EXPECT_TRUE(v->outsideBand()) << c.name;
        EXPECT_EQ(v->displayState(), kDisplayOutsideBand) << c.name;
        EXPECT_EQ(IS_INC(0) + IS_DEC(0), 0) << c.name;
    }
}

// A step keeps what it derived from the channel and its settings while neither moved. Each row
// changes one of those inputs between two steps without stepping the others: the second step
// must work with the change, not with what the first one kept.
TEST_F(VantorTest, StepSeesEveryChangeOfWhatItDerivedBefore) {
    struct Case {
        const char* name;
        int program;
        int influence;
        std::function<void(clVantor&)> change;
        // The deviation in bands of the second step; nullopt: from currentInfluence (LDC).
        std::optional<double> x;
    };
    const Case cases[] = {
        {"own voltage", kProgramNone, kInfluenceNone,
         [](clVantor&) { measure(0, 103, 0.25, -0.1); }, 3.0},
        {"setpoint", kProgramNone, kInfluenceNone,
         [](clVantor& v) { v.SetVar(kVarRegSollwert, 101); }, 1.0 / 1.01},
        {"band", kProgramNone, kInfluenceNone, [](clVantor& v) { v.SetVar(kVarRegRegelabw, 2); },
         1.0},
        // (250 + 150) A primary / 1000 / 1 A * 5 % = 2 V taken off.
        {"current influence switched on", kProgramNone, kInfluenceNone,
         [](clVantor& v) { v.SetVar(kVarRegStromPrg, kInfluenceApparent); }, 0.0},
        {"steepness of the influence", kProgramNone, kInfluenceApparent,
         [](clVantor& v) { v.SetVar(kVarRegISteilheit, 4); }, 0.4},
        {"nominal voltage under line drop", kProgramNone, kInfluenceLdc,
         [](clVantor& v) {
             Globals().SetVar(kVarNennspannung, 10000);
             v.LoadNominalVoltage();
         },
         std::nullopt},
        // d I: 250 A against a share of (250 + 150) / 2 = 200 A, 5 bands per 100 A: +2.5.
        {"another unit's current under d I", kProgramDI, kInfluenceNone,
         [this](clVantor&) { publishOther(1, 350, -0.1); }, 2.0 - 2.5},
        {"permissible circulating current under d I", kProgramDI, kInfluenceNone,
         [](clVantor& v) { v.SetVar(kVarRegIkrDI, 50); }, 2.0 + 1.0},
        {"parallel program switched off", kProgramDI, kInfluenceNone,
         [](clVantor& v) { v.SetVar(kVarRegParaPrg, kProgramNone); }, 2.0},
    };
    for (const Case& c : cases) {
        ChannelInit();
        auto v = regulatorWithUnitBand();
        v->SetVar(kVarRegParaPrg, c.program);
        v->SetVar(kVarRegStromPrg, c.influence);
        v->SetVar(kVarRegLDC_R, 2);
        v->SetVar(kVarRegLDC_X, 4);
        v->SetAuto();
        measure(0, 102, 0.25, -0.1);
        publishOther(1, 150, -0.1);
        v->Cycle();
        v->Cycle();
        // first is copied because lastStep is read again after the change; second binds by
        // reference after the last Cycle.
        const ControlStepTerms first = v->lastStep();
        c.change(*v);
        v->Cycle();
        const ControlStepTerms& second = v->lastStep();
        // For the line drop row the expected deviation is the measured voltage less the setpoint
        // 100 and the influence computed for 102 V, in bands of 1 V.
        const double x = c.x ? *c.x : (second.voltage - 100.0 - v->currentInfluence(102.0));
        // Each change must move x; otherwise a step that reused the earlier result could not be
        // told apart from one that worked with the change.
        EXPECT_NE(second.x, first.x) << c.name;
        EXPECT_NEAR(second.x, x, kVantorTolerance) << c.name;
    }
}

// Cycle publishes the primary current and the rated power again only when its record or its
// settings may have moved since it last did.
TEST_F(VantorTest, CyclePublishesAgainAfterItsRecordOrItsSettingsChanged) {
    // knI 1000 first turns 0.25 A into 250 A; knI 2000 makes the next Cycle publish 500 A.
    // Overwriting the published value from outside counts as a changed record, so Cycle writes 500
    // A again, and a new measurement of 0.5 A gives 1000 A.
    auto v = regulator(4);
    measure(4, 100, 0.25, -0.3);
    v->Cycle();
    // Only the current is returned; the phase stays at -0.3 throughout.
    const auto published = [] {
        double current = 0.0;
        double phase = 0.0;
        GET_CURRENT_PRIMARY(4, current, phase);
        return current;
    };
    EXPECT_NEAR(published(), 250.0, kVantorTolerance);
    v->SetVar(kVarRegknI, 2000);
    v->Cycle();
    EXPECT_NEAR(published(), 500.0, kVantorTolerance) << "a new current transformer";
    SET_CURRENT_PRIMARY(4, 1.0, 0.0);
    v->Cycle();
    EXPECT_NEAR(published(), 500.0, kVantorTolerance) << "the record overwritten";
    measure(4, 100, 0.5, -0.3);
    v->Cycle();
    EXPECT_NEAR(published(), 1000.0, kVantorTolerance) << "a new measurement";
}

TEST_F(VantorTest, StepBeforeTheFirstTickIsNotFooledByMissingValues) {
    // A command timer can expire before the regulator's own first tick: its rated power is
    // already in the channel, so d I sees a share, not 0/0.
    auto v = regulatorWithUnitBand();
    v->SetVar(kVarRegParaPrg, kProgramDI);
    measure(0, 100);
    v->StepAfterCommand();
    EXPECT_FALSE(v->raiseRequestPending());
    EXPECT_FALSE(v->lowerRequestPending());
    EXPECT_EQ(v->displayState(), kDisplayInsideBand);
    // NaN compares unequal to every number, so a 0/0 reaching the integrator would be caught only
    // by isnan and not by a comparison with a value.
    EXPECT_FALSE(std::isnan(v->delayIntegrator()));
}

// Index 1 is present through its own construction, while 0 and 4 are marked present; it never
// receives its own commands. Raise and Lower of a regulator that is not Master post nothing; as
// Master each posts 211 or 212 to index 0 and then to index 4, besides setting its own flag and
// display.
TEST_F(VantorTest, MasterCommandsReachEveryOtherPresentRegulator) {
    SET_PRESENT(0, window(0), 1);
    SET_PRESENT(4, window(4), 1);
    auto v = regulator(1);
    v->Raise();
    v->Lower();
    EXPECT_TRUE(queue.posted.empty()); // not a Master

    v->SetMaster();
    v->Raise();
    EXPECT_EQ(IS_INC(1), 1);
    EXPECT_EQ(v->displayState(), kDisplayRaise);
    v->Lower();
    EXPECT_EQ(IS_DEC(1), 1);
    EXPECT_EQ(v->displayState(), kDisplayLower);
    const std::vector<test::PostedCommand> expected = {
        {window(0), 211}, {window(4), 211}, {window(0), 212}, {window(4), 212}};
    EXPECT_EQ(queue.posted, expected);

    // The Master's automatic command goes to the others too.
    queue.posted.clear();
    // With the unit band at 140 V, the starting Lintor behaviour lowers on the first Cycle, and
    // that automatic lower is posted as 212 to both others as well.
    v->SetVar(kVarRegRegelabw, 1.0);
    measure(1, 140);
    v->Cycle();
    const std::vector<test::PostedCommand> automatic = {{window(0), 212}, {window(4), 212}};
    EXPECT_EQ(queue.posted, automatic);
}

// Under the raise and lower displays, the under- and over-voltage ones included, the text is the
// command word of the selected language; otherwise it is the name of the parallel program. Program
// 7 has no name and gives an empty text, without the box GetModeName raises for it.
TEST_F(VantorTest, DisplayText) {
    struct Case {
        int language;
        int program;
        int display;
        const char* text;
    } cases[] = {
        {1, kProgramNone, kDisplayCreated, "Auto"},
        {1, kProgramMaster, kDisplayInsideBand, "Master"},
        {1, kProgramDcos, kDisplayOutsideBand, "d cos(p)"},
        {1, kProgramDIsinS, kDisplayOutsideBand, "d Isin(p) S"},
        {1, kProgramDICapacitive, kDisplayOutsideBand, "! d I"},
        {1, kProgramDI, kDisplayRaise, "increase"},
        {1, kProgramDI, kDisplayLower, "decrease"},
        {1, kProgramNone, kDisplayRaiseUnderVoltage, "increase"},
        {1, kProgramNone, kDisplayLowerOverVoltage, "decrease"},
        {0, kProgramNone, kDisplayRaise, "höher"},
        {0, kProgramNone, kDisplayLower, "tiefer"},
        {2, kProgramNone, kDisplayRaise, "Subir"},
        {1, 7, kDisplayCreated, ""}, // no name; painting shows no box
    };
    for (const Case& c : cases) {
        ChannelInit();
        LanguageIndex = c.language;
        auto v = regulatorWithUnitBand();
        v->SetVar(kVarRegParaPrg, c.program);
        // Bring the regulator into the display state the way the algorithm does.
        switch (c.display) {
        case kDisplayRaise:
            // Raise and Lower of a regulator that is not Master post nothing, so here they only
            // set the flag and the display.
            v->Raise();
            break;
        case kDisplayLower:
            v->Lower();
            break;
        case kDisplayRaiseUnderVoltage:
            // 80 V lies below the under-voltage threshold and outside the band, and Lintor raises
            // on the first Cycle.
            measure(0, 80);
            v->Cycle();
            break;
        case kDisplayLowerOverVoltage:
            // 120 V in the same way lowers at once, shown as kDisplayLowerOverVoltage.
            measure(0, 120);
            v->Cycle();
            break;
        case kDisplayOutsideBand:
            // Behaviour 3 never fills the delay, so 103 V leaves the display at
            // kDisplayOutsideBand without any command.
            v->SetVar(kVarRegZeitverhalten, 3);
            // Within 3 degrees, so that the capacitive d I state stays.
            measure(0, 103, 0.0, -0.01);
            // The other unit publishes no current, at the same phase as this one.
            publishOther(1, 0.0, -0.01);
            v->Cycle();
            break;
        case kDisplayInsideBand:
            // At the setpoint the Cycle gives kDisplayInsideBand.
            measure(0, 100);
            v->Cycle();
            break;
        // kDisplayCreated needs no step: a new regulator already shows it.
        default:
            break;
        }
        EXPECT_EQ(v->displayState(), c.display) << c.text;
        EXPECT_EQ(v->DisplayText(), c.text);
        // No case may raise a box, the nameless program 7 included.
        EXPECT_TRUE(sink.messages.empty()) << c.text;
    }
}

} // namespace
} // namespace kelvra
