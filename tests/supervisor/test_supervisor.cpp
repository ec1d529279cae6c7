// SPDX-License-Identifier: MIT
// The supervisor's impedance checks at their limits: a value on a limit passes, whatever the last
// rounding step of the arithmetic made of it.
#include "kelvra/supervisor/supervisor.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/trafo/trafo.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kelvra {
namespace {

struct Unit {
    double ratedPower; // VA
    double ri;         // Ω
    double xi;         // Ω
};

class SupervisorLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 1; }
    void TearDown() override { ResetGlobalSettings(); }

    // The verdict after every one of the three rotating checks has run once on these units.
    static int verdict(const std::vector<Unit>& units) {
        Simulation s(static_cast<int>(units.size()));
        for (std::size_t i = 0; i < units.size(); ++i) {
            clTrafo& trafo = s.mainWindow().trafoWindow(static_cast<int>(i))->trafo();
            trafo.SetVar(kVarTrafoNennleistung, units[i].ratedPower);
            trafo.SetVar(kVarRi, units[i].ri);
            trafo.SetVar(kVarXi, units[i].xi);
        }
        for (int step = 0; step < 3; ++step) {
            s.idleStep();
        }
        return s.mainWindow().supervisorWindow().supervisor().resultCode();
    }

    // Ri and Xi of 10 Ω at the given angle.
    static Unit atAngle(double degrees) {
        const double radians = degrees * std::numbers::pi / 180.0;
        return {1e6, 10.0 * std::cos(radians), 10.0 * std::sin(radians)};
    }

    test::RecordingSink sink;
};

TEST_F(SupervisorLimitsTest, ShortCircuitSizesExactlyTwentyPercentApartPass) {
    const struct {
        const char* name;
        std::vector<Unit> units;
        int code;
    } cases[] = {
        {"800 and 1000 kVA, default impedance", {{8e5, 0.5, 5}, {1e6, 0.5, 5}}, 0},
        {"1000 and 800 kVA", {{1e6, 0.5, 5}, {8e5, 0.5, 5}}, 0},
        {"800, 900 and 1000 kVA", {{8e5, 0.5, 5}, {9e5, 0.5, 5}, {1e6, 0.5, 5}}, 0},
        {"8000 and 10000 kVA, 1 Ω",
         {{8e6, 0.1, 0.99498743710662}, {1e7, 0.1, 0.99498743710662}},
         0},
        {"800 and 1000 kVA, 2 and 4 Ω", {{8e5, 2, 4}, {1e6, 2, 4}}, 0},
        {"799 and 1000 kVA", {{7.99e5, 0.5, 5}, {1e6, 0.5, 5}}, 2},
        {"800 kVA beside a larger impedance", {{8e5, 0.5, 5}, {1e6, 0.5, 5.01}}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdict(c.units), c.code) << c.name;
    }
}

TEST_F(SupervisorLimitsTest, AnglesExactlyTwentyDegreesApartPass) {
    for (int degrees = 1; degrees <= 69; ++degrees) {
        EXPECT_EQ(verdict({atAngle(degrees), atAngle(degrees + 20)}), 0) << degrees << "°";
        EXPECT_EQ(verdict({atAngle(degrees + 20), atAngle(degrees)}), 0) << degrees << "°";
    }
    // A millionth of a degree more is more than 20°.
    EXPECT_EQ(verdict({atAngle(30), atAngle(50.000001)}), 3);
    EXPECT_EQ(verdict({atAngle(50.000001), atAngle(45), atAngle(30)}), 3);
}

// A batch of idle steps (what one instant runs) leaves the supervisor exactly as the same number
// of single steps does, while the checks settle, after a change of their inputs, and with a
// failing check (a 799 kVA unit beside a 1000 kVA one) that keeps the rotation standing.
TEST_F(SupervisorLimitsTest, BatchedIdleStepsMatchSingleSteps) {
    struct Look {
        clSuperVisor::Outcome outcome;
        int nextCheck;
        long steps;
        bool operator==(const Look&) const = default;
    };
    const int batches[] = {1, 3, 2, 5, 4, 7, 1, 1, 3, 6, 2, 5};
    const auto run = [&](bool batched) {
        std::vector<Look> looks;
        Simulation s(2);
        SuperVisorWindowModel& window = s.mainWindow().supervisorWindow();
        for (std::size_t b = 0; b < std::size(batches); ++b) {
            if (b == 4 || b == 9) {
                // New inputs: the count of quiet steps starts again.
                clTrafo& trafo = s.mainWindow().trafoWindow(0)->trafo();
                trafo.SetVar(kVarTrafoNennleistung, b == 4 ? 7.99e5 : 1e6);
            }
            if (batched) {
                window.idleSteps(batches[b]);
            } else {
                for (int step = 0; step < batches[b]; ++step) {
                    s.idleStep();
                }
            }
            const clSuperVisor& supervisor = window.supervisor();
            looks.push_back({supervisor.outcome(), supervisor.nextCheck(),
                             window.checkedSteps() + window.skippedSteps()});
        }
        return looks;
    };
    const std::vector<Look> single = run(false);
    const std::vector<Look> batched = run(true);
    ASSERT_EQ(batched.size(), single.size());
    for (std::size_t b = 0; b < single.size(); ++b) {
        EXPECT_TRUE(batched[b] == single[b]) << "after batch " << b;
    }
}

} // namespace
} // namespace kelvra
