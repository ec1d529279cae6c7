// SPDX-License-Identifier: MIT
// The recorder on the virtual clock: what it keeps at every tick, what it logs and counts.
#include "kelvra/engine/recorder.h"

#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/event_words.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/trafo/trafo.h"
#include "kelvra/trafo/trafo_window.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kelvra {
namespace {

using Kind = RecorderEvent::Kind;

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 1; }
    void TearDown() override { ResetGlobalSettings(); }

    static void setLoad(Simulation& s, const char* iw, const char* ib) {
        s.loadPanel().editField(NetPanel::Value1, iw);
        s.loadPanel().editField(NetPanel::Value2, ib);
    }
    static std::vector<RecorderEvent> eventsOf(const Recorder& r, int unit) {
        std::vector<RecorderEvent> out;
        for (const RecorderEvent& e : r.events()) {
            if (e.unit == unit) {
                out.push_back(e);
            }
        }
        return out;
    }
    static long countOf(const Recorder& r, Kind kind, int unit) {
        return std::count_if(r.events().begin(), r.events().end(), [&](const RecorderEvent& e) {
            return e.kind == kind && e.unit == unit;
        });
    }
    test::RecordingSink sink;
};

// A heavy lagging load pulls the voltage down: the recording shows the dip below the band, then
// the regulator's raise commands, each followed by its tap move, until the voltage is back.
TEST_F(RecorderTest, LoadStepGivesExcursionCommandsAndTapMovesInOrder) {
    Simulation s(1);
    Recorder recorder(s);
    s.runUntil(9999);
    const int tapBefore = s.mainWindow().trafoWindow(0)->trafo().tapPosition();
    s.deliverInstant(10000, [&] {
        setLoad(s, "300", "-150");
        return true;
    });
    s.runUntil(180000);

    // The excursion: the measured voltage leaves the band below the setpoint and returns.
    double lowest = 1e9;
    for (std::size_t i = 0; i < recorder.size(); ++i) {
        const UnitSample& u = recorder.at(i).unit[0];
        ASSERT_EQ(u.present, 1);
        if (recorder.at(i).at > 10000) {
            lowest = std::min(lowest, u.voltage);
        }
    }
    const UnitSample& last = recorder.latest().unit[0];
    EXPECT_LT(lowest, last.setpoint * (1.0 - last.band / 100.0));
    EXPECT_LT(std::fabs(last.voltage - last.setpoint), last.setpoint * last.band / 100.0);

    // The latest sample reads what the models show now.
    double u = 0.0;
    double i = 0.0;
    double phi = 0.0;
    GET_VOLTAGE(0, u);
    GET_CURRENT(0, i, phi);
    EXPECT_EQ(last.voltage, u);
    EXPECT_EQ(last.current, i);
    // The unit's current as its display shows it (primary A, some hundred times the secondary
    // one), and the load's voltage and current as displays 11 and 12 show them.
    double re = 0.0;
    double im = 0.0;
    GET_IT(0, 0, re, im);
    EXPECT_EQ(last.primaryCurrent, Magnitude({re, im}));
    EXPECT_GT(last.primaryCurrent, 100.0 * last.current);
    GET_UV(0, re, im);
    EXPECT_EQ(recorder.latest().load, Magnitude({re, im}));
    GET_IV(0, re, im);
    EXPECT_EQ(recorder.latest().lineCurrent, Magnitude({re, im}));
    EXPECT_GT(recorder.latest().lineCurrent, 300.0);
    EXPECT_DOUBLE_EQ(last.activeCurrent(), i * std::cos(phi));
    EXPECT_LT(last.reactiveCurrent(), 0.0); // lagging
    const int tapAfter = s.mainWindow().trafoWindow(0)->trafo().tapPosition();
    EXPECT_EQ(last.tap, tapAfter);
    EXPECT_GT(tapAfter, tapBefore);

    // The log: the load first (the supervisor's first verdict aside), then raise, tap, raise,
    // tap ... in time order.
    const auto& all = recorder.events();
    const auto firstOfPlant = std::find_if(
        all.begin(), all.end(), [](const RecorderEvent& e) { return e.kind != Kind::Supervisor; });
    ASSERT_NE(firstOfPlant, all.end());
    EXPECT_EQ(firstOfPlant->kind, Kind::Load);
    EXPECT_EQ(firstOfPlant->at, 10000);
    EXPECT_EQ(firstOfPlant->a, 300.0);
    EXPECT_EQ(firstOfPlant->b, -150.0);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const auto& a, const auto& b) { return a.at < b.at; }));
    const std::vector<RecorderEvent> unit0 = eventsOf(recorder, 0);
    int tap = tapBefore;
    int raises = 0;
    bool commandPending = false;
    for (const RecorderEvent& e : unit0) {
        if (e.kind == Kind::Raise) {
            EXPECT_FALSE(commandPending) << "two raises without a tap move at " << e.at;
            commandPending = true;
            ++raises;
        } else if (e.kind == Kind::Tap) {
            EXPECT_TRUE(commandPending) << "a tap move without a command at " << e.at;
            commandPending = false;
            EXPECT_EQ(e.a, tap);
            EXPECT_EQ(e.b, tap + 1);
            tap = static_cast<int>(e.b);
        } else {
            ADD_FAILURE() << "unexpected " << RecorderEventName(e.kind) << " at " << e.at;
        }
    }
    EXPECT_EQ(tap, tapAfter);
    EXPECT_EQ(recorder.counters(0).raises, raises);
    EXPECT_EQ(recorder.counters(0).lowers, 0);
    EXPECT_EQ(recorder.counters(0).tapOperations, tapAfter - tapBefore);
    EXPECT_GT(recorder.counters(0).outsideBandMs, 0);
    EXPECT_LT(recorder.counters(0).outsideBandMs, 170000);
}

// Line-drop compensation under a heavy load asks for some ten taps more; the highest tap is 5.
// The regulator keeps asking, and each refusal is one entry and one count, for the unit alone.
TEST_F(RecorderTest, LineDropCompensationHeldAtTheHighestTap) {
    Simulation s(2);
    Recorder recorder(s);
    clVantor& regulator = s.mainWindow().vantorWindow(0)->vantor();
    clTrafo& trafo = s.mainWindow().trafoWindow(0)->trafo();
    regulator.SetVar(kVarRegStromPrg, kInfluenceLdc);
    regulator.SetVar(kVarRegLDC_R, 20.0);
    regulator.SetVar(kVarRegLDC_X, 40.0);
    ASSERT_EQ(trafo.SetTapLimits(-5, 5), 0);
    s.runUntil(5000);
    setLoad(s, "300", "-150");
    s.runUntil(900000);

    for (std::size_t i = 0; i < recorder.size(); ++i) {
        ASSERT_LE(recorder.at(i).unit[0].tap, 5) << recorder.at(i).at;
    }
    EXPECT_EQ(trafo.tapPosition(), 5);
    const long blocked = countOf(recorder, Kind::EndPosition, 0);
    EXPECT_GT(blocked, 1);
    EXPECT_EQ(recorder.counters(0).blocked, blocked);
    EXPECT_EQ(regulator.blockedCommands(), blocked);
    EXPECT_EQ(regulator.blockedRaises(), blocked);
    EXPECT_EQ(recorder.counters(1).blocked, 0);
    EXPECT_EQ(countOf(recorder, Kind::EndPosition, 1), 0);
    for (const RecorderEvent& e : recorder.events()) {
        if (e.kind == Kind::EndPosition) {
            EXPECT_EQ(e.a, 5.0);
            EXPECT_EQ(e.b, 1.0);
            EXPECT_EQ(EventWords(e), "increase not carried out: end position at tap 5");
        }
    }
    // A refusal is no command and moves no tap: the raises are those that moved the tap.
    EXPECT_EQ(recorder.counters(0).raises, recorder.counters(0).tapOperations);
    // The voltage-quality figures count the same refusals, the busbar row all units' together.
    long figuresBlocked = -1;
    long busbarBlocked = -1;
    for (const QualityRow& row : recorder.quality().figures()) {
        if (row.kind == QualityRow::Kind::Unit && row.unit == 0) {
            figuresBlocked = row.blockedCommands;
        }
        if (row.kind == QualityRow::Kind::Busbar) {
            busbarBlocked = row.blockedCommands;
        }
    }
    EXPECT_EQ(figuresBlocked, blocked);
    EXPECT_EQ(busbarBlocked, blocked);
    const std::string csv = recorder.eventsCsv();
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "unit,raises,lowers,tap_operations,outside_band_ms,blocked_commands");
    const std::string unit0 = csv.substr(csv.find("\n0,") + 1);
    EXPECT_EQ(unit0.substr(unit0.rfind(',', unit0.find('\n')) + 1,
                           unit0.find('\n') - unit0.rfind(',', unit0.find('\n')) - 1),
              std::to_string(blocked));

    // Reset clears the count with the log; the column goes with it until the next refusal.
    recorder.resetCounters();
    EXPECT_EQ(recorder.counters(0).blocked, 0);
    for (const QualityRow& row : recorder.quality().figures()) {
        EXPECT_EQ(row.blockedCommands, 0) << row.name();
    }
    EXPECT_EQ(recorder.eventsCsv().substr(0, recorder.eventsCsv().find('\n')),
              "unit,raises,lowers,tap_operations,outside_band_ms");
}

TEST_F(RecorderTest, ResetClearsCountersAndLogAndCountsAfresh) {
    Simulation s(1);
    Recorder recorder(s);
    s.runUntil(5000);
    setLoad(s, "300", "-150");
    s.runUntil(120000);
    ASSERT_GT(recorder.counters(0).raises, 0);
    const std::size_t samples = recorder.size();

    recorder.resetCounters();
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_EQ(recorder.counters(0).raises, 0);
    EXPECT_EQ(recorder.counters(0).tapOperations, 0);
    EXPECT_EQ(recorder.counters(0).outsideBandMs, 0);
    EXPECT_EQ(recorder.size(), samples); // the samples are not counters

    // The present state is the new starting point: a change back is logged, not the old ones.
    setLoad(s, "0", "0");
    s.runUntil(400000);
    ASSERT_FALSE(recorder.events().empty());
    EXPECT_EQ(recorder.events().front().kind, Kind::Load);
    EXPECT_GT(recorder.counters(0).lowers, 0);
    EXPECT_EQ(recorder.counters(0).raises, 0);
    EXPECT_EQ(recorder.counters(0).tapOperations, countOf(recorder, Kind::Tap, 0));
    EXPECT_EQ(recorder.counters(0).lowers, countOf(recorder, Kind::Lower, 0));

    recorder.clearSamples();
    EXPECT_EQ(recorder.size(), 0u);
}

// The quality figures count the tap moves the recorder counts, over the ticks since the last
// reset; a reset clears them with the counters, and a file's taps are no operations of theirs.
TEST_F(RecorderTest, QualityFiguresFollowTheRecordersCounting) {
    test::TempDir dir;
    const std::string file = dir.file("plant.cfg");
    Simulation s(2);
    s.mainWindow().trafoWindow(1)->trafo().SetVar(kVarStufensprung, 0.5);
    ASSERT_EQ(s.mainWindow().save(file), 0);
    s.mainWindow().trafoWindow(1)->trafo().SetVar(kVarStufensprung, 1.0);
    Recorder recorder(s);
    const auto row = [&](const char* name) {
        for (const QualityRow& r : recorder.quality().figures()) {
            if (r.name() == name) {
                return r;
            }
        }
        ADD_FAILURE() << "no row " << name;
        return QualityRow{};
    };
    s.runUntil(5000);
    setLoad(s, "300", "-150");
    s.runUntil(120000);
    ASSERT_GT(recorder.counters(0).tapOperations, 0);
    EXPECT_EQ(row("0").tapOperations, recorder.counters(0).tapOperations);
    EXPECT_EQ(row("1").tapOperations, recorder.counters(1).tapOperations);
    EXPECT_EQ(row("0").observedMs, 120000);
    EXPECT_LT(row("0").inBand, 100.0); // the load step pulled the voltage out of the band

    // The file renumbers unit 1's tap (its tap step differs): no operation.
    ASSERT_NE(s.mainWindow().trafoWindow(1)->trafo().tapPosition(), 0);
    recorder.beginOpening();
    ASSERT_TRUE(s.mainWindow().open(file));
    recorder.endOpening(file, true);
    s.runUntil(121600);
    EXPECT_EQ(row("1").tapOperations, recorder.counters(1).tapOperations);

    recorder.resetCounters();
    EXPECT_EQ(row("busbar").observedMs, 0);
    EXPECT_EQ(row("busbar").tapOperations, 0);
    setLoad(s, "0", "0");
    s.runUntil(400000);
    ASSERT_GT(recorder.counters(0).tapOperations, 0);
    EXPECT_EQ(row("0").tapOperations, recorder.counters(0).tapOperations);
    EXPECT_EQ(row("busbar").observedMs, 400000 - 121600);
    EXPECT_EQ(row("busbar").tapOperations,
              recorder.counters(0).tapOperations + recorder.counters(1).tapOperations);
}

TEST_F(RecorderTest, RingKeepsTheNewestTicksWhenFull) {
    Simulation s(2);
    Recorder recorder(s, 5);
    s.runUntil(800 * 12);
    ASSERT_EQ(recorder.capacity(), 5u);
    ASSERT_EQ(recorder.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(recorder.at(i).at, 800 * static_cast<EventKernel::Ms>(8 + i)) << i;
        EXPECT_EQ(recorder.at(i).units, 2);
        EXPECT_EQ(recorder.at(i).unit[1].present, 1);
        EXPECT_EQ(recorder.at(i).unit[2].present, 0);
    }
    EXPECT_EQ(recorder.latest().at, 800 * 12);
}

TEST_F(RecorderTest, TwoHoursOfTenUnitsFitTheDefaultRing) {
    Simulation s(10);
    Recorder recorder(s);
    EXPECT_GE(recorder.capacity() * 800, 2u * 3600 * 1000);
    s.runUntil(2 * 3600 * 1000);
    EXPECT_EQ(recorder.size(), recorder.capacity());
    EXPECT_EQ(recorder.latest().at, 2 * 3600 * 1000);
    EXPECT_EQ(recorder.at(0).at, 2 * 3600 * 1000 - 800 * 8999);
}

// Every change a user can make is logged at its instant, with the unit it concerns.
TEST_F(RecorderTest, UserChangesAreLoggedAtTheirInstant) {
    Simulation s(2);
    Recorder recorder(s);
    s.runUntil(2000);
    const struct {
        const char* name;
        void (*act)(Simulation&);
        Kind kind;
        int unit;
        double a;
        double b;
    } cases[] = {
        {"manual",
         [](Simulation& sim) { sim.kernel().post(*sim.mainWindow().vantorWindow(1), Cmd::Manual); },
         Kind::Manual, 1, 0, 0},
        {"auto",
         [](Simulation& sim) { sim.kernel().post(*sim.mainWindow().vantorWindow(1), Cmd::Auto); },
         Kind::Automatic, 1, 0, 0},
        {"program",
         [](Simulation& sim) {
             sim.mainWindow().vantorWindow(0)->vantor().SetVar(kVarRegParaPrg, kProgramMaster);
         },
         Kind::Program, 0, kProgramNone, kProgramMaster},
        {"line",
         [](Simulation& sim) {
             sim.linePanel().editField(NetPanel::Value1, "0.5");
             sim.linePanel().editField(NetPanel::Value2, "1.2");
         },
         Kind::Line, -1, 0.5, 1.2},
        {"nominal",
         [](Simulation& sim) {
             Globals().SetVar(kVarNennspannung, 10000);
             sim.mainWindow().nominalVoltageChanged();
         },
         Kind::Nominal, -1, 20000, 10000},
        {"add", [](Simulation& sim) { sim.mainWindow().addUnit(); }, Kind::UnitAdded, 2, 3, 0},
        {"remove", [](Simulation& sim) { sim.mainWindow().removeUnit(); }, Kind::UnitRemoved, 2, 2,
         0},
    };
    EventKernel::Ms at = 2000;
    for (const auto& c : cases) {
        at += 5000;
        recorder.resetCounters();
        s.runUntil(at - 1);
        s.deliverInstant(at, [&] {
            c.act(s);
            return true;
        });
        const auto found = std::find_if(recorder.events().begin(), recorder.events().end(),
                                        [&](const RecorderEvent& e) { return e.kind == c.kind; });
        ASSERT_NE(found, recorder.events().end()) << c.name;
        EXPECT_EQ(found->at, at) << c.name;
        EXPECT_EQ(found->unit, c.unit) << c.name;
        EXPECT_EQ(found->a, c.a) << c.name;
        if (c.kind != Kind::UnitAdded && c.kind != Kind::UnitRemoved) {
            EXPECT_EQ(found->b, c.b) << c.name;
        }
    }

    recorder.note(Kind::Saved, "a,b.cfg");
    EXPECT_EQ(recorder.events().back().kind, Kind::Saved);
    EXPECT_EQ(recorder.events().back().at, s.kernel().now());
    const std::string csv = recorder.eventsCsv();
    EXPECT_NE(csv.find(","
                       "save"
                       ",,0.000000,0.000000,\"a,b.cfg\",\"Saved: a,b.cfg\"\n"),
              std::string::npos)
        << csv;
}

TEST_F(RecorderTest, SupervisorVerdictChangesAreLogged) {
    Simulation s(2);
    Recorder recorder(s);
    s.runUntil(3000);
    // Unequal tap steps in parallel: the supervisor objects.
    s.mainWindow().trafoWindow(1)->trafo().SetVar(kVarStufensprung, 2.5);
    s.runUntil(30000);
    const clSuperVisor& supervisor = s.mainWindow().supervisorWindow().supervisor();
    const auto last =
        std::find_if(recorder.events().rbegin(), recorder.events().rend(),
                     [](const RecorderEvent& e) { return e.kind == Kind::Supervisor; });
    ASSERT_NE(last, recorder.events().rend());
    EXPECT_EQ(last->a, supervisor.state());
    EXPECT_EQ(last->b, supervisor.resultCode());
    EXPECT_EQ(recorder.latest().supervisorState, supervisor.state());
    EXPECT_EQ(recorder.latest().supervisorCode, supervisor.resultCode());
}

// A verdict about one regulator names it, and for the circulating current its program: the log
// keeps both with the verdict, and its words and the file say them as the supervisor does.
TEST_F(RecorderTest, VerdictsAboutOneRegulatorNameItInWords) {
    Simulation s(3);
    Recorder recorder(s);
    s.runUntil(3000);
    const auto lastVerdict = [&] {
        const auto last =
            std::find_if(recorder.events().rbegin(), recorder.events().rend(),
                         [](const RecorderEvent& e) { return e.kind == Kind::Supervisor; });
        return last != recorder.events().rend() ? *last : RecorderEvent{};
    };
    clVantor& second = s.mainWindow().vantorWindow(1)->vantor();
    double deviation = 0.0;
    second.GetVar(kVarRegRegelabw, deviation);
    second.SetVar(kVarRegRegelabw, 0.5); // narrower than 0.6 tap steps of 1 %
    s.runUntil(6000);
    RecorderEvent verdict = lastVerdict();
    ASSERT_EQ(verdict.kind, Kind::Supervisor);
    EXPECT_EQ(verdict.b, 1.0);
    EXPECT_EQ(verdict.verdictUnit, 1);
    const std::string words = "Supervisor (red, sad face): VANTOR B:> max. deviation is too small";
    EXPECT_EQ(EventWords(verdict), words);
    EXPECT_NE(recorder.eventsCsv().find(",supervisor,,3.000000,1.000000,,\"" + words + "\"\n"),
              std::string::npos)
        << recorder.eventsCsv();

    second.SetVar(kVarRegRegelabw, deviation);
    clVantor& third = s.mainWindow().vantorWindow(2)->vantor();
    third.SetVar(kVarRegParaPrg, kProgramDI);
    third.SetVar(kVarRegIkrDI, 0.0);
    s.runUntil(9000);
    verdict = lastVerdict();
    EXPECT_EQ(verdict.b, 4.0);
    EXPECT_EQ(verdict.verdictUnit, 2);
    EXPECT_EQ(verdict.verdictProgram & 0x0F, kProgramDI);
    EXPECT_EQ(EventWords(verdict),
              "Supervisor (red, sad face): VANTOR C:> (d I) max. Icirc is too small");
}

TEST_F(RecorderTest, CirculatingShareIsRecordedOnlyInTheParallelPrograms) {
    Simulation s(2);
    Recorder recorder(s);
    s.mainWindow().trafoWindow(1)->trafo().SetVar(kVarXi, 9.0);
    setLoad(s, "200", "-100");
    for (int k = 0; k < 2; ++k) {
        s.mainWindow().vantorWindow(k)->vantor().SetVar(kVarRegParaPrg, kProgramDI);
    }
    s.runUntil(20000);
    const UnitSample& a = recorder.latest().unit[0];
    const UnitSample& b = recorder.latest().unit[1];
    EXPECT_EQ(a.program, kProgramDI);
    EXPECT_EQ(a.share, s.mainWindow().vantorWindow(0)->vantor().lastParallelCorrection());
    EXPECT_NE(a.share, 0.0);
    EXPECT_LT(a.share * b.share, 0.0); // one carries more than its share, the other less

    s.mainWindow().vantorWindow(0)->vantor().SetVar(kVarRegParaPrg, kProgramNone);
    s.runUntil(22000);
    EXPECT_EQ(recorder.latest().unit[0].share, 0.0);
}

// The trend exported from the ring is kelvra-sim's CSV of the same run: the observer below is
// the one kelvra-sim writes its rows with. A ring that wrapped gives the newest rows only.
TEST_F(RecorderTest, RecordedCsvIsTheSimulatorsCsvOfTheSameRun) {
    const struct {
        const char* name;
        std::size_t capacity;
    } cases[] = {{"whole run", Recorder::kDefaultCapacity}, {"wrapped ring", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation s(3);
        std::string csv = CsvHeader() + "\n";
        CsvRowWriter rows;
        InstantSubscription csvRows = s.observeInstants([&](EventKernel::Ms at, bool tickRan) {
            if (tickRan) {
                rows.append(csv, at, s);
            }
        });
        Recorder recorder(s, c.capacity);
        s.runUntil(10000);
        setLoad(s, "300", "-150");
        s.runUntil(60000);
        s.mainWindow().addUnit();
        s.mainWindow().vantorWindow(3)->vantor().SetVar(kVarRegParaPrg, kProgramDI);
        s.mainWindow().vantorWindow(0)->vantor().SetVar(kVarRegParaPrg, kProgramDI);
        s.runUntil(120000);
        s.kernel().post(*s.mainWindow().vantorWindow(1), Cmd::Lower);
        s.runUntil(150000);
        s.mainWindow().removeUnit();
        s.runUntil(200000);
        csvRows.reset();

        std::string expected = csv;
        if (recorder.size() < 250) { // 200 s of 800 ms ticks: keep the header and the newest rows
            std::size_t cut = expected.size();
            for (std::size_t n = 0; n <= recorder.size(); ++n) {
                cut = expected.rfind('\n', cut - 1);
            }
            expected = CsvHeader() + expected.substr(cut);
        }
        EXPECT_EQ(RecordedCsv(recorder), expected);
    }
}

// A writer keeps a row's text while what it is read from stays the same. Whatever changes, at
// every tick its row must be the row a writer that keeps nothing formats: a supervisor verdict
// that comes by idle steps alone, a band, a load step, a command, a nominal voltage, a unit
// added and one removed, a parallel program.
TEST_F(RecorderTest, KeptRowsAreTheRowsANewWriterFormats) {
    Simulation s(3);
    CsvRowWriter kept;
    int ticks = 0;
    int differing = 0;
    std::vector<std::string> distinct;
    InstantSubscription csvRows = s.observeInstants([&](EventKernel::Ms at, bool tickRan) {
        if (!tickRan) {
            return;
        }
        std::string row;
        kept.append(row, at, s);
        std::string fresh;
        CsvRowWriter().append(fresh, at, s);
        ++ticks;
        if (row != fresh) {
            ++differing;
        }
        const std::string tail = fresh.substr(fresh.find(','));
        if (std::find(distinct.begin(), distinct.end(), tail) == distinct.end()) {
            distinct.push_back(tail);
        }
    });
    const auto regulator = [&s](int k) -> clVantor& {
        return s.mainWindow().vantorWindow(k)->vantor();
    };
    s.runUntil(10000);
    regulator(1).SetVar(kVarRegRegelabw, 0.5); // the supervisor objects a few idle steps later
    s.runUntil(20000);
    regulator(1).SetVar(kVarRegRegelabw, 0.6);
    setLoad(s, "300", "-150");
    s.runUntil(60000);
    s.kernel().post(*s.mainWindow().vantorWindow(2), Cmd::Lower);
    s.runUntil(80000);
    Globals().SetVar(kVarNennspannung, 10000);
    s.mainWindow().nominalVoltageChanged();
    s.runUntil(100000);
    s.mainWindow().addUnit();
    regulator(3).SetVar(kVarRegParaPrg, kProgramDI);
    regulator(0).SetVar(kVarRegParaPrg, kProgramDI);
    s.runUntil(140000);
    s.mainWindow().removeUnit();
    s.runUntil(160000);
    csvRows.reset();
    EXPECT_EQ(ticks, 200);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(distinct.size(), 20u); // the run did change the rows
}

// Each of what a kept row is read from, moved alone between two rows, makes a new row.
TEST_F(RecorderTest, KeptRowFollowsEachOfItsSourcesAlone) {
    Simulation s(2);
    setLoad(s, "200", "-100");
    s.runUntil(10000);
    CsvRowWriter kept;
    std::string previous;
    const auto row = [&](const char* what) {
        std::string text;
        kept.append(text, 10000, s);
        std::string fresh;
        CsvRowWriter().append(fresh, 10000, s);
        EXPECT_EQ(text, fresh) << what;
        EXPECT_NE(text, previous) << what << " changed nothing the row shows";
        previous = text;
    };
    row("the first row");
    SET_VOLTAGE(0, 123.0, 4.0);
    row("a unit's voltage in the channel alone");
    SET_ZV(0, 50.0, 20.0);
    s.mainWindow().trafoWindow(1)->trafo().TapUp();
    row("a tap, not yet solved");
    NetworkSolve();
    row("the network's results alone");
}

// A recorder that leaves the samples or the quality figures out logs and counts exactly what
// one that keeps everything does, and keeps what it was asked to keep the same way.
TEST_F(RecorderTest, LeavingSamplesOrQualityOutChangesNothingElse) {
    const struct {
        const char* name;
        unsigned keep;
    } cases[] = {{"log only", Recorder::kKeepLog},
                 {"samples", Recorder::kKeepSamples},
                 {"quality", Recorder::kKeepQuality}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation s(3);
        Recorder all(s);
        Recorder part(s, Recorder::kDefaultCapacity, Recorder::kDefaultMaxEvents, c.keep);
        s.runUntil(10000);
        setLoad(s, "300", "-150");
        s.runUntil(60000);
        s.kernel().post(*s.mainWindow().vantorWindow(1), Cmd::Lower);
        s.runUntil(90000);
        ASSERT_GT(all.events().size(), 3u);
        EXPECT_EQ(part.eventsCsv(), all.eventsCsv());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(part.counters(k).outsideBandMs, all.counters(k).outsideBandMs);
            EXPECT_EQ(part.counters(k).tapOperations, all.counters(k).tapOperations);
        }
        const bool samples = (c.keep & Recorder::kKeepSamples) != 0;
        EXPECT_EQ(part.size(), samples ? all.size() : 0u);
        if (samples) {
            EXPECT_EQ(RecordedCsv(part), RecordedCsv(all));
        }
        const bool quality = (c.keep & Recorder::kKeepQuality) != 0;
        EXPECT_EQ(QualityCsv(part.quality().figures()),
                  quality ? QualityCsv(all.quality().figures())
                          : QualityCsv(QualityAccumulator().figures()));
    }
}

// A log that would outgrow its limit keeps the newest entries; the counters count them all.
TEST_F(RecorderTest, LogKeepsTheNewestEntriesAndTheCountersCountOn) {
    Simulation s(1);
    Recorder full(s);
    Recorder capped(s, Recorder::kDefaultCapacity, 4);
    s.runUntil(10000);
    setLoad(s, "300", "-150");
    s.runUntil(200000);
    ASSERT_GT(full.events().size(), 8u);
    EXPECT_EQ(capped.maxEvents(), 4u);
    ASSERT_EQ(capped.events().size(), 4u);
    EXPECT_EQ(capped.loggedTotal(), full.events().size());
    for (std::size_t i = 0; i < 4; ++i) {
        const RecorderEvent& kept = capped.events()[i];
        const RecorderEvent& same = full.events()[full.events().size() - 4 + i];
        EXPECT_EQ(kept.at, same.at) << i;
        EXPECT_EQ(kept.kind, same.kind) << i;
    }
    EXPECT_EQ(capped.counters(0).raises, full.counters(0).raises);
    EXPECT_EQ(capped.counters(0).tapOperations, full.counters(0).tapOperations);
    EXPECT_GT(capped.counters(0).raises, 4);
    capped.resetCounters();
    EXPECT_EQ(capped.loggedTotal(), 0u);
}

// Rows of the event log of an events CSV (after its header).
std::vector<std::string> logRows(const std::string& csv) {
    const std::string header = "t_ms,event,unit,a,b,text,description\n";
    std::vector<std::string> rows;
    std::size_t at = csv.find(header);
    if (at == std::string::npos) {
        return rows;
    }
    for (at += header.size(); at < csv.size();) {
        const std::size_t end = csv.find('\n', at);
        rows.push_back(csv.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

// A capped log says so in its file: a first row "dropped" with how many entries were dropped
// and the time of the newest of them, then the entries kept. A log that dropped nothing has none.
TEST_F(RecorderTest, TheEventsFileSaysHowManyEntriesWereDropped) {
    Simulation s(1);
    Recorder full(s);
    Recorder capped(s, Recorder::kDefaultCapacity, 4);
    s.runUntil(10000);
    setLoad(s, "300", "-150");
    s.runUntil(200000);
    const std::vector<std::string> all = logRows(full.eventsCsv());
    const std::vector<std::string> kept = logRows(capped.eventsCsv());
    ASSERT_GT(all.size(), 8u);
    for (const std::string& row : all) {
        EXPECT_EQ(row.find(",dropped,"), std::string::npos) << row;
    }
    ASSERT_EQ(kept.size(), 5u);
    const std::size_t dropped = all.size() - 4;
    EXPECT_EQ(capped.dropped(), dropped);
    const std::string newestDropped = all[dropped - 1].substr(0, all[dropped - 1].find(','));
    EXPECT_EQ(kept[0], newestDropped + ",dropped,," + std::to_string(dropped) +
                           ".000000,0.000000,,Older entries dropped from the log: " +
                           std::to_string(dropped) + " entries");
    EXPECT_TRUE(std::equal(kept.begin() + 1, kept.end(), all.end() - 4));

    capped.resetCounters();
    EXPECT_EQ(capped.dropped(), 0u);
    EXPECT_TRUE(logRows(capped.eventsCsv()).empty());
}

// A file that cannot be read changes nothing, so it is not logged as opened.
TEST_F(RecorderTest, OpenReportsWhetherTheFileWasRead) {
    Simulation s(2);
    EXPECT_FALSE(s.mainWindow().open("/nonexistent/kelvra/none.cfg"));
    EXPECT_FALSE(sink.messages.empty());
    EXPECT_EQ(s.mainWindow().unitCount(), 2);
}

// A lesson's file with another tap step renumbers the taps as it is opened (the voltage stays):
// that is logged after the file's name as the file's doing and counted nowhere, neither as tap
// operations nor as commands; the regulators' own moves afterwards count again.
TEST_F(RecorderTest, TapsRenumberedByOpeningAFileAreNotTapOperations) {
    test::TempDir dir;
    const std::string file = dir.file("lesson.cfg");
    Simulation s(3);
    clTrafo& trafo = s.mainWindow().trafoWindow(0)->trafo();
    trafo.SetVar(kVarStufensprung, 0.5);
    ASSERT_EQ(s.mainWindow().save(file), 0);
    trafo.SetVar(kVarStufensprung, 1.0);
    Recorder recorder(s);
    s.runUntil(5000);
    setLoad(s, "300", "-150");
    s.runUntil(120000);
    const int tapRaised = trafo.tapPosition();
    ASSERT_GT(tapRaised, 0);
    const UnitCounters before = recorder.counters(0);
    ASSERT_EQ(before.tapOperations, tapRaised);
    const std::size_t logged = recorder.events().size();

    recorder.beginOpening();
    ASSERT_TRUE(s.mainWindow().open(file));
    recorder.endOpening(file, true);
    const int tapRenumbered = trafo.tapPosition();
    ASSERT_EQ(tapRenumbered, 2 * tapRaised);
    s.runUntil(121000);

    EXPECT_EQ(recorder.counters(0).tapOperations, before.tapOperations);
    EXPECT_EQ(recorder.counters(0).raises, before.raises);
    EXPECT_EQ(recorder.counters(0).lowers, before.lowers);
    ASSERT_GT(recorder.events().size(), logged + 1);
    const RecorderEvent& opened = recorder.events()[logged];
    EXPECT_EQ(opened.kind, Kind::Opened);
    EXPECT_EQ(opened.text, file);
    long fileTaps = 0;
    for (std::size_t i = logged + 1; i < recorder.events().size(); ++i) {
        const RecorderEvent& e = recorder.events()[i];
        EXPECT_NE(e.kind, Kind::Tap) << "at " << e.at;
        if (e.kind == Kind::FileTap && e.unit == 0) {
            ++fileTaps;
            EXPECT_EQ(e.a, tapRaised);
            EXPECT_EQ(e.b, tapRenumbered);
        }
    }
    EXPECT_EQ(fileTaps, 1);
    EXPECT_NE(recorder.eventsCsv().find(",file_tap,0,"), std::string::npos);

    // What the regulators do from here on counts, each move once.
    setLoad(s, "0", "0");
    s.runUntil(400000);
    long moved = 0;
    for (const RecorderEvent& e : recorder.events()) {
        if (e.kind == Kind::Tap && e.unit == 0) {
            moved += std::lround(std::fabs(e.b - e.a));
        }
    }
    EXPECT_GT(recorder.counters(0).tapOperations, before.tapOperations);
    EXPECT_EQ(recorder.counters(0).tapOperations, moved);
}

// A file that cannot be read logs no opening and takes nothing from the plant's own counting.
TEST_F(RecorderTest, FailedOpeningLogsNothingOfAFile) {
    Simulation s(1);
    Recorder recorder(s);
    s.runUntil(2000);
    recorder.beginOpening();
    EXPECT_FALSE(s.mainWindow().open("/nonexistent/kelvra/none.cfg"));
    recorder.endOpening("/nonexistent/kelvra/none.cfg", false);
    for (const RecorderEvent& e : recorder.events()) {
        EXPECT_NE(e.kind, Kind::Opened);
        EXPECT_NE(e.kind, Kind::FileTap);
    }
    setLoad(s, "300", "-150");
    s.runUntil(120000);
    EXPECT_GT(recorder.counters(0).tapOperations, 0);
    EXPECT_EQ(recorder.counters(0).tapOperations, countOf(recorder, Kind::Tap, 0));
}

} // namespace
} // namespace kelvra
