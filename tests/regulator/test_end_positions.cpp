// SPDX-License-Identifier: MIT
// A regulator against its transformer's end positions: every raise or lower that would go
// beyond one is refused, shown and counted, however it was given.
#include "kelvra/network/network.h"
#include "kelvra/network/window_model.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/trafo/trafo.h"
#include "tests/regulator/regulator_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelvra {
namespace {

// Each case builds its own transformer and regulator at the same unit index. The network is set up
// only after the fixture's SetUp has zeroed the channel and reset the settings.
class EndPositionTest : public test::RegulatorFixture {
protected:
    void SetUp() override {
        RegulatorFixture::SetUp();
        NetworkInit();
    }
    // A unit at tap `start` with the end positions [lowest, highest].
    void makeUnit(int index, int lowest, int highest, int start) {
        // A new transformer replaces the one from an earlier loop case, so every case starts from
        // that unit's initial tap.
        trafo = std::make_unique<clTrafo>(index);
        // The unit is stepped to `start` before any limits exist. This lets a case start outside
        // [lowest, highest], as "raise beyond the highest tap" does at tap 4 with limits of ±2.
        while (trafo->tapPosition() < start) {
            trafo->TapUp();
        }
        while (trafo->tapPosition() > start) {
            trafo->TapDown();
        }
        // SetTapLimits gives 0 when it accepts the pair. An ASSERT inside this void helper returns
        // only from makeUnit, so the test body goes on with the unit as it was left.
        ASSERT_EQ(trafo->SetTapLimits(lowest, highest), 0);
        regulator = std::make_unique<clVantor>(index, window(index));
        regulator->SetVar(kVarRegRegelabw, 1.0); // x = U - 100 in bands
    }

    std::unique_ptr<clTrafo> trafo;
    std::unique_ptr<clVantor> regulator;
};

// The display state alone decides whether a case counts as refused. Only the two end-position
// states mean the command was refused, and then exactly one raise or one lower is counted. Moving
// back toward the range is allowed even from outside it: at tap 4 with a highest tap of 2, a lower
// still passes to tap 3.
TEST_F(EndPositionTest, CommandsAtAndInsideTheLimits) {
    constexpr int kNone = kTapUnlimited;
    const struct Case {
        const char* name;
        int lowest, highest, start;
        bool raise;
        int expectedTap;
        int expectedState;
    } cases[] = {
        {"raise inside", -2, 2, 1, true, 2, kDisplayRaise},
        {"raise at the highest tap", -2, 2, 2, true, 2, kDisplayEndPositionHigh},
        {"lower inside", -2, 2, -1, false, -2, kDisplayLower},
        {"lower at the lowest tap", -2, 2, -2, false, -2, kDisplayEndPositionLow},
        {"lower from the highest tap", -2, 2, 2, false, 1, kDisplayLower},
        {"raise from the lowest tap", -2, 2, -2, true, -1, kDisplayRaise},
        {"raise unlimited", -kNone, kNone, 40, true, 41, kDisplayRaise},
        {"lower unlimited", -kNone, kNone, -40, false, -41, kDisplayLower},
        {"raise beyond the highest tap", -2, 2, 4, true, 4, kDisplayEndPositionHigh},
        {"lower back from beyond it", -2, 2, 4, false, 3, kDisplayLower},
    };
    for (const Case& c : cases) {
        // The channel is cleared so that nothing the previous case published reaches this one.
        ChannelInit();
        makeUnit(0, c.lowest, c.highest, c.start);
        // The return value says whether the command passed. The tap itself only moves on the
        // following TickStep.
        const bool passed = c.raise ? regulator->Raise() : regulator->Lower();
        trafo->TickStep();
        EXPECT_EQ(trafo->tapPosition(), c.expectedTap) << c.name;
        EXPECT_EQ(regulator->displayState(), c.expectedState) << c.name;
        const bool blocked =
            c.expectedState == kDisplayEndPositionHigh || c.expectedState == kDisplayEndPositionLow;
        EXPECT_EQ(passed, !blocked) << c.name;
        EXPECT_EQ(regulator->blockedCommands(), blocked ? 1 : 0) << c.name;
        EXPECT_EQ(regulator->blockedRaises(), blocked && c.raise ? 1 : 0) << c.name;
        EXPECT_EQ(regulator->blockedLowers(), blocked && !c.raise ? 1 : 0) << c.name;
    }
}

// Limits of [0, 0] at tap 0 refuse both directions.
TEST_F(EndPositionTest, TheDisplayNamesTheEndInTheCurrentLanguage) {
    const struct Case {
        int language;
        bool raise;
        const char* text;
    } cases[] = {
        {0, true, "Endstellung oben"},    {0, false, "Endstellung unten"},
        {1, true, "Top end position"},    {1, false, "Bottom end position"},
        {2, true, "Posición final sup."}, {2, false, "Posición final inf."},
    };
    for (const Case& c : cases) {
        ChannelInit();
        makeUnit(0, 0, 0, 0);
        // The language changes after the unit is built, so the text must follow the language in
        // force now, not the one at construction.
        LanguageIndex = c.language;
        c.raise ? regulator->Raise() : regulator->Lower();
        EXPECT_EQ(regulator->DisplayText(), c.text);
    }
}

// Ten ticks at tap 16, the highest of [-16, 16], with 80 V measured. That is 20 bands below the
// 100 V setpoint, with one band per volt.
TEST_F(EndPositionTest, AutomaticRegulationAtAnEndKeepsTryingAndCountsEachRefusal) {
    // Far below the setpoint, under the voltage latch: every other tick asks for a raise.
    makeUnit(0, -16, 16, 16);
    measure(0, 80.0);
    int refusals = 0;
    for (int tick = 0; tick < 10; ++tick) {
        regulator->Cycle();
        trafo->TickStep();
        // The tap must never leave 16, whether or not the cycle asked for a raise.
        ASSERT_EQ(trafo->tapPosition(), 16) << tick;
        if (regulator->displayState() == kDisplayEndPositionHigh) {
            ++refusals;
        } else {
            // Never the under-voltage state of a command that was not given.
            ASSERT_NE(regulator->displayState(), kDisplayRaiseUnderVoltage) << tick;
        }
    }
    EXPECT_EQ(refusals, 5);
    EXPECT_EQ(regulator->blockedRaises(), 5);
    EXPECT_EQ(regulator->blockedLowers(), 0);
    // No raise is published for unit 0 on the channel, because each request was refused.
    EXPECT_EQ(IS_INC(0), 0);
}

TEST_F(EndPositionTest, ARefusedMasterCommandIsNotPassedToTheSlaves) {
    // At tap 1 with limits [-1, 1], the raise is refused and the lower passes.
    makeUnit(0, -1, 1, 1);
    // Unit 1 is marked present, so the master has exactly one other regulator to command.
    publishOther(1, 0.0, 0.0);
    regulator->SetMaster();
    EXPECT_FALSE(regulator->Raise());
    EXPECT_TRUE(queue.posted.empty());
    EXPECT_TRUE(regulator->Lower());
    // Only the lower that passed posts a command, and it goes to unit 1's window alone.
    ASSERT_EQ(queue.posted.size(), 1u);
    EXPECT_EQ(queue.posted[0], (test::PostedCommand{window(1), Cmd::MasterLower}));
}

} // namespace
} // namespace kelvra
