// SPDX-License-Identifier: MIT
// The plant's one sample: what the watch reports as changed is what reading every unit at
// every instant would report, although it reads the units only when a generation moved.
#include "kelvra/engine/plant_sample.h"

#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/network.h"
#include "kelvra/network/window_model.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/supervisor/supervisor.h"
#include "kelvra/trafo/trafo.h"
#include "kelvra/trafo/trafo_window.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvra {
namespace {

class PlantSampleTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 1; }
    void TearDown() override { ResetGlobalSettings(); }
    test::RecordingSink sink;
};

bool sameChanges(const PlantChanges& a, const PlantChanges& b) {
    return a.units == b.units && a.supervisor == b.supervisor && a.load == b.load &&
           a.line == b.line && a.nominal == b.nominal && a.present == b.present &&
           a.automatic == b.automatic && a.state == b.state && a.tap == b.tap &&
           a.program == b.program && a.outside == b.outside;
}

// Every kind of change a watcher looks for, made the ways the windows make them, while the
// regulators tap and their band flags come and go by themselves.
TEST_F(PlantSampleTest, WatchReportsWhatReadingEverythingAtEveryInstantReports) {
    Simulation s(3);
    MainWindowModel& main = s.mainWindow();
    struct Action {
        EventKernel::Ms at;
        std::function<void()> act;
    };
    const auto post = [&](int unit, int code) { s.kernel().post(*main.vantorWindow(unit), code); };
    const auto panel = [&](NetPanel& p, const char* first, const char* second) {
        p.editField(NetPanel::Value1, first);
        p.editField(NetPanel::Value2, second);
        p.model().Apply();
    };
    const std::vector<Action> actions = {
        {0, [&] { panel(s.loadPanel(), "400", "-250"); }},
        {20000, [&] { post(1, Cmd::Manual); }},
        {25000, [&] { post(1, Cmd::Raise); }},
        {40000, [&] { post(1, Cmd::Lower); }},
        {60000, [&] { post(1, Cmd::Auto); }},
        {90000, [&] { main.vantorWindow(0)->vantor().SetVar(kVarRegParaPrg, 3); }},
        {120000, [&] { main.addUnit(); }},
        {200000, [&] { panel(s.linePanel(), "0.5", "1.2"); }},
        {260000, [&] { s.loadPanel().editField(NetPanel::Value1, "120"); }}, // not applied
        {280000, [&] { s.loadPanel().model().stepUp(2, 10.0); }},            // not applied
        {290000, [&] { s.linePanel().restart(); }},
        {300000, [&] { main.trafoWindow(2)->trafo().SetVar(kVarStufensprung, 2.5); }},
        {400000,
         [&] {
             Globals().SetVar(kVarNennspannung, 10000);
             main.nominalVoltageChanged();
         }},
        // The supervisor objects some idle steps later, at an instant where nothing else moves.
        {450000, [&] { main.vantorWindow(1)->vantor().SetVar(kVarRegRegelabw, 0.5); }},
        {470000, [&] { main.vantorWindow(1)->vantor().SetVar(kVarRegRegelabw, 0.6); }},
        {500000, [&] { main.removeUnit(); }},
    };

    PlantWatch watch(s.plant());
    PlantSample reference;
    bool referenceValid = false;
    int looks = 0;
    int changedLooks = 0;
    std::uint16_t outsideSeen = 0;
    InstantSubscription observer = s.observeInstants([&](EventKernel::Ms at, bool) {
        const PlantChanges& changes = watch.look(at);
        PlantSample now;
        ReadPlantStatus(s, now);
        const PlantChanges expected =
            referenceValid ? ComparePlantStatus(reference, now) : PlantChanges{};
        ASSERT_TRUE(sameChanges(changes, expected)) << "at " << at;
        ASSERT_FALSE(ComparePlantStatus(watch.now(), now).any()) << "at " << at;
        ++looks;
        changedLooks += changes.any() ? 1 : 0;
        outsideSeen |= changes.outside;
        reference = now;
        referenceValid = true;
    });
    std::size_t next = 0;
    while (s.kernel().now() < 600000) {
        EventKernel::Ms at = *s.nextInstant();
        if (next < actions.size() && actions[next].at <= at) {
            at = actions[next].at;
        }
        s.deliverInstant(at, [&] {
            bool acted = false;
            while (next < actions.size() && actions[next].at == at) {
                actions[next++].act();
                s.kernel().drainPosted();
                acted = true;
            }
            return acted;
        });
    }
    observer.reset();
    EXPECT_EQ(next, actions.size());
    EXPECT_GT(looks, 1000);
    // Changes were there to be found, and the band flags moved by themselves.
    EXPECT_GT(changedLooks, 10);
    EXPECT_NE(outsideSeen, 0);
}

// The supervisor's verdict and the panels' values move without any model or network change:
// an idle step alone, a panel's value stepped or its panel restarted, nothing applied. The
// status read after each must show it.
TEST_F(PlantSampleTest, StatusFollowsTheVerdictAndThePanelsAlone) {
    Simulation s(3);
    s.runUntil(10000);
    PlantSampler& plant = s.plant();
    const clSuperVisor& supervisor = s.mainWindow().supervisorWindow().supervisor();
    ASSERT_EQ(supervisor.state(), clSuperVisor::AtRest);
    s.mainWindow().vantorWindow(1)->vantor().SetVar(kVarRegRegelabw, 0.5);
    std::uint64_t serial = plant.statusSerial();
    EXPECT_EQ(plant.status().supervisorState, clSuperVisor::AtRest);
    for (int step = 0; step < 6 && supervisor.state() == clSuperVisor::AtRest; ++step) {
        s.idleStep();
    }
    ASSERT_EQ(supervisor.state(), clSuperVisor::Violated);
    EXPECT_NE(plant.statusSerial(), serial) << "an idle step's verdict";
    EXPECT_EQ(plant.status().supervisorState, clSuperVisor::Violated);
    EXPECT_EQ(plant.status().supervisorCode, supervisor.resultCode());

    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"load stepped up", [&] { s.loadPanel().model().stepUp(2, 10.0); }},
        {"load stepped down", [&] { s.loadPanel().model().stepDown(2, 10.0); }},
        {"line typed", [&] { s.linePanel().model().setValue2(3.0); }},
        {"load's lower end above its value", [&] { s.loadPanel().model().setLower1(300.0); }},
        {"line panel restarted", [&] { s.linePanel().restart(); }},
    };
    const auto values = [&s] {
        return std::vector<double>{s.loadPanel().model().value(1), s.loadPanel().model().value(2),
                                   s.linePanel().model().value(1), s.linePanel().model().value(2)};
    };
    for (const auto& c : cases) {
        serial = plant.statusSerial();
        const std::vector<double> before = values();
        c.change();
        ASSERT_NE(values(), before) << c.name << " changed no value";
        EXPECT_NE(plant.statusSerial(), serial) << c.name;
        const PlantSample& status = plant.status();
        EXPECT_EQ(status.iw, s.loadPanel().model().value(1)) << c.name;
        EXPECT_EQ(status.ib, s.loadPanel().model().value(2)) << c.name;
        EXPECT_EQ(status.r, s.linePanel().model().value(1)) << c.name;
        EXPECT_EQ(status.x, s.linePanel().model().value(2)) << c.name;
    }
}

// Within the observers of one instant every reader gets the sample read at the first, even if
// (against the rule) an observer moved a tap; outside an instant a reader sees the models now.
TEST_F(PlantSampleTest, OneSamplePerInstantForItsObserversAndFreshOutsideThem) {
    Simulation s(2);
    s.runUntil(5000);
    clTrafo& trafo = s.mainWindow().trafoWindow(0)->trafo();
    double first = 0.0;
    double second = 0.0;
    InstantSubscription reader = s.observeInstants([&](EventKernel::Ms, bool) {
        first = s.plant().sample().unit[0].voltagePercentage;
        trafo.TapUp();
    });
    InstantSubscription later = s.observeInstants(
        [&](EventKernel::Ms, bool) { second = s.plant().sample().unit[0].voltagePercentage; });
    s.deliverInstant(s.kernel().now());
    reader.reset();
    later.reset();
    EXPECT_EQ(first, second);
    EXPECT_EQ(s.plant().sample().unit[0].voltagePercentage, trafo.voltagePercentage());
    EXPECT_NE(s.plant().sample().unit[0].voltagePercentage, first);
    EXPECT_EQ(s.plant().status().unit[0].tap, trafo.tapPosition());
}

// A row's network magnitudes are kept while the network's results stay the same; after every
// change of the results they must be what a fresh read of the network gives.
TEST_F(PlantSampleTest, NetworkMagnitudesFollowEveryNewResult) {
    Simulation s(2);
    s.runUntil(3000);
    const auto magnitude = [](void (*getter)(int, double&, double&)) {
        double re = 0.0;
        double im = 0.0;
        getter(0, re, im);
        return Magnitude({re, im});
    };
    struct Step {
        const char* name;
        void (*change)();
    } steps[] = {
        {"nothing", [] {}},
        {"a skipped solve", [] { NetworkSolve(); }},
        {"a new load, solved",
         [] {
             SET_ZV(0, 40.0, 30.0);
             NetworkSolve();
         }},
        {"a new line, solved",
         [] {
             SET_ZL(0, 2.0, 4.0);
             NetworkSolve();
         }},
        {"a source moved, solved",
         [] {
             SET_TRAFO_EMK(0, 1, 21000.0);
             NetworkSolve();
         }},
        {"the network cleared", [] { NetworkInit(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        PlantSample before;
        ReadPlantMeasurements(s, before);
        step.change();
        PlantSample after;
        ReadPlantMeasurements(s, after);
        EXPECT_EQ(after.busbar, magnitude(GET_UNETZ));
        EXPECT_EQ(after.load, magnitude(GET_UV));
        EXPECT_EQ(after.lineCurrent, magnitude(GET_IV));
        for (int k = 0; k < 2; ++k) {
            double re = 0.0;
            double im = 0.0;
            GET_IT(0, k, re, im);
            EXPECT_EQ(after.unit[static_cast<std::size_t>(k)].primaryCurrent, Magnitude({re, im}))
                << k;
        }
    }
}

} // namespace
} // namespace kelvra
