// SPDX-License-Identifier: MIT
// Whole-simulator scenarios on the virtual clock: the windows' behaviour without windows.
#include "kelvra/engine/simulation.h"

#include "kelvra/network/channel.h"
#include "kelvra/network/network.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "platform/core/profile_file.h"
#include "tests/support/folder_events.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvra {
namespace {

class SimulationTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageIndex = 1; }
    void TearDown() override { ResetGlobalSettings(); }

    static int tap(Simulation& s, int i) {
        return s.mainWindow().trafoWindow(i)->trafo().tapPosition();
    }
    static clVantor& reg(Simulation& s, int i) { return s.mainWindow().vantorWindow(i)->vantor(); }
    static double measuredVoltage(int i) {
        double u = 0;
        GET_VOLTAGE(i, u);
        return u;
    }
    static void setLoad(Simulation& s, const char* iw, const char* ib) {
        s.loadPanel().editField(NetPanel::Value1, iw);
        s.loadPanel().editField(NetPanel::Value2, ib);
    }
    // Runs step by step and returns the first instant at which unit i's tap differs from `from`.
    static EventKernel::Ms runUntilTapMoves(Simulation& s, int i, int from, EventKernel::Ms limit) {
        while (s.kernel().now() < limit) {
            s.runUntil(*s.kernel().nextDue());
            if (tap(s, i) != from) {
                return s.kernel().now();
            }
        }
        return -1;
    }
    test::RecordingSink sink;
};

TEST_F(SimulationTest, StartsWithStaggeredRegulatorsAndSteadyVoltage) {
    Simulation s(3);
    EXPECT_EQ(s.mainWindow().unitCount(), 3);
    double version = 0;
    Globals().GetVar(kVarVersion, version);
    EXPECT_EQ(version, 204);
    s.runUntil(10000);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_EQ(tap(s, i), 0);
        EXPECT_NEAR(measuredVoltage(i), 100.0, 0.01);
        EXPECT_EQ(reg(s, i).displayState(), 22);
    }
    EXPECT_EQ(s.mainWindow().tickCount(), 12); // 800 ms ticks up to 10 s
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SimulationTest, LoadStepMakesTheRegulatorRaiseAfterItsDelay) {
    Simulation s(1);
    s.runUntil(2000);
    setLoad(s, "100", "-100"); // lagging load: the busbar voltage sags by a few percent
    s.runUntil(2800);          // the next tick publishes the sagging voltage
    const double u = measuredVoltage(0);
    ASSERT_LT(u, 99.0);
    // Lintor: T grows by ((a + 1) / 2) * a / 30 per one-second step.
    const double a = std::fabs((u - 100.0) / 0.6);
    const double increment = (a + 1) / 2 * a / 30;
    const int steps = static_cast<int>(std::ceil(1.0 / increment - 1e-12));
    // Steps at 3000, 4000, ...; the request is executed by the next 800 ms tick.
    const EventKernel::Ms requestAt = 2000 + 1000 * steps;
    const EventKernel::Ms moved = runUntilTapMoves(s, 0, 0, 60000);
    ASSERT_GT(moved, 0);
    EXPECT_GT(moved, requestAt);
    EXPECT_LE(moved, requestAt + 800);
    EXPECT_EQ(tap(s, 0), 1);
    s.runUntil(120000);
    EXPECT_GT(tap(s, 0), 1);
    EXPECT_NEAR(measuredVoltage(0), 100.0, 0.6);
    EXPECT_EQ(reg(s, 0).displayState(), 22);
}

TEST_F(SimulationTest, ParallelUnitsInDeltaIConvergeToASmallCirculatingCurrent) {
    Simulation s(3);
    const double xi[] = {5.0, 5.5, 6.0};
    for (int i = 0; i < 3; ++i) {
        s.mainWindow().trafoWindow(i)->trafo().SetVar(kVarXi, xi[i]);
        reg(s, i).SetVar(306, 3);
    }
    s.kernel().drainPosted();
    // Drive the taps apart by hand before letting the regulators work.
    for (int k = 0; k < 2; ++k) {
        s.mainWindow().trafoWindow(0)->trafo().TapUp();
        s.mainWindow().trafoWindow(2)->trafo().TapDown();
    }
    setLoad(s, "50", "-250");
    // How far each unit's current is from its share of the total, as d I judges it.
    const auto worstDeviation = [] {
        double magnitudes[3];
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            double re = 0, im = 0;
            GET_IT(0, i, re, im);
            magnitudes[i] = Magnitude({re, im});
            sum += magnitudes[i];
        }
        double worst = 0;
        for (double m : magnitudes) {
            worst = std::max(worst, std::fabs(m - sum / 3));
        }
        return worst;
    };
    s.runUntil(1000);
    const double before = worstDeviation();
    ASSERT_GT(before, 40.0);
    s.runUntil(600000);
    EXPECT_LT(worstDeviation(), 20.0); // the permissible circulating current of the defaults
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_EQ(reg(s, i).parallelProgram(), 3);
        EXPECT_EQ(reg(s, i).displayState(), 22);
    }
    EXPECT_LE(std::abs(tap(s, 0) - tap(s, 2)), 1);
    EXPECT_NEAR(measuredVoltage(1), 100.0, 0.6);
}

TEST_F(SimulationTest, DeltaISwitchesToItsCapacitiveStateAndBackWithHysteresis) {
    // One unit, so no circulating current shifts the phase of its current.
    Simulation s(1);
    reg(s, 0).SetVar(306, 3);
    setLoad(s, "100", "150"); // leading current: the network is capacitive
    s.runUntil(5000);
    EXPECT_EQ(reg(s, 0).parallelProgram(), 131);
    // Slightly lagging (about -1.1 degrees), within the hysteresis: the capacitive state stays.
    setLoad(s, "100", "-2");
    s.runUntil(10000);
    EXPECT_EQ(reg(s, 0).parallelProgram(), 131);
    s.runUntil(60000); // settled: the text line shows the state, not a command
    EXPECT_EQ(reg(s, 0).DisplayText(), "! d I");
    // Clearly lagging: back to d I.
    setLoad(s, "100", "-50");
    s.runUntil(65000);
    EXPECT_EQ(reg(s, 0).parallelProgram(), 3);
    s.runUntil(120000);
    EXPECT_EQ(reg(s, 0).DisplayText(), "d I");
}

TEST_F(SimulationTest, SlavesFollowTheirMaster) {
    Simulation s(3);
    reg(s, 1).SetVar(306, 2);
    s.kernel().drainPosted();
    EXPECT_EQ(reg(s, 1).parallelProgram(), 2);
    EXPECT_EQ(reg(s, 0).parallelProgram(), 1);
    EXPECT_EQ(reg(s, 2).parallelProgram(), 1);
    setLoad(s, "100", "-100");
    s.runUntil(120000);
    EXPECT_GT(tap(s, 1), 0);
    EXPECT_EQ(tap(s, 0), tap(s, 1));
    EXPECT_EQ(tap(s, 2), tap(s, 1));

    reg(s, 1).SetVar(306, 0);
    s.kernel().drainPosted();
    EXPECT_EQ(reg(s, 0).parallelProgram(), 0);
    EXPECT_EQ(reg(s, 2).parallelProgram(), 0);
}

TEST_F(SimulationTest, ManualRaisePausesEveryRegulatorForOneSecond) {
    Simulation s(2);
    s.runUntil(5000);
    VantorWindowModel& window = *s.mainWindow().vantorWindow(0);
    s.kernel().post(window, Cmd::Manual);
    s.kernel().drainPosted();
    EXPECT_TRUE(window.manualDialogOpen());
    EXPECT_FALSE(reg(s, 0).isAutomatic());
    s.kernel().post(window, Cmd::Manual); // a second open does nothing
    s.kernel().drainPosted();

    s.kernel().post(window, Cmd::Raise);
    s.kernel().drainPosted();
    EXPECT_TRUE(CommandPause());
    EXPECT_EQ(reg(s, 0).displayState(), 17);
    const int otherState = reg(s, 1).displayState();
    s.runUntil(5800); // the tick executes the raise
    EXPECT_EQ(tap(s, 0), 1);
    s.runUntil(5999);
    EXPECT_TRUE(CommandPause());
    EXPECT_EQ(reg(s, 1).displayState(), otherState);
    s.runUntil(6000); // the command timer ends the pause
    EXPECT_FALSE(CommandPause());
}

TEST_F(SimulationTest, ManualModeNeverRequestsByItself) {
    Simulation s(1);
    VantorWindowModel& window = *s.mainWindow().vantorWindow(0);
    s.runUntil(2000);
    s.kernel().post(window, Cmd::Manual);
    s.kernel().drainPosted();
    for (int press = 0; press < 3; ++press) {
        s.kernel().post(window, Cmd::Raise);
        s.kernel().drainPosted();
        s.runUntil(s.kernel().now() + 1100);
    }
    EXPECT_EQ(tap(s, 0), 3);
    s.runUntil(60000);
    EXPECT_EQ(tap(s, 0), 3);
    EXPECT_EQ(reg(s, 0).displayState(), 21);
    EXPECT_EQ(reg(s, 0).delayIntegrator(), 0.0);

    s.kernel().post(window, Cmd::Auto);
    s.kernel().drainPosted();
    EXPECT_FALSE(window.manualDialogOpen());
    EXPECT_TRUE(reg(s, 0).isAutomatic());
    s.runUntil(120000);
    EXPECT_EQ(tap(s, 0), 0);
    EXPECT_EQ(reg(s, 0).displayState(), 22);
}

TEST_F(SimulationTest, SupervisorReportsRepeatsAndRecoversWithAFlash) {
    Simulation s(3);
    SuperVisorWindowModel& supervisor = s.mainWindow().supervisorWindow();
    s.runUntil(10000);
    EXPECT_EQ(supervisor.supervisor().state(), clSuperVisor::AtRest);

    double deviation = 0.5;
    reg(s, 1).SetVar(302, deviation);
    for (int i = 0; i < 3; ++i) { // at most one rotation until the deviation check runs
        s.idleStep();
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("idle step " + std::to_string(i));
        s.idleStep();
        EXPECT_EQ(supervisor.supervisor().state(), clSuperVisor::Violated);
        EXPECT_EQ(supervisor.supervisor().resultCode(), 1);
        EXPECT_EQ(supervisor.supervisor().nextCheck(), 0);
    }
    supervisor.click();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "VANTOR B:>\nmax. deviation is too small");
    EXPECT_EQ(sink.messages[0].caption, "Supervisor");

    reg(s, 1).SetVar(302, 0.6);
    // Unrest: a regulator outside its band.
    setLoad(s, "100", "-100");
    s.runUntil(12000);
    EXPECT_EQ(supervisor.supervisor().state(), clSuperVisor::Unrest);
    EventKernel::Ms flashAt = -1;
    while (s.kernel().now() < 200000) {
        s.runUntil(*s.kernel().nextDue());
        if (supervisor.supervisor().flash() == 1) {
            flashAt = s.kernel().now();
            break;
        }
    }
    ASSERT_GT(flashAt, 0);
    EXPECT_EQ(supervisor.supervisor().FaceBitmap(), 158);
    s.runUntil(flashAt + 999);
    EXPECT_EQ(supervisor.supervisor().flash(), 1);
    s.runUntil(flashAt + 1000);
    EXPECT_EQ(supervisor.supervisor().flash(), 0);
    EXPECT_EQ(supervisor.supervisor().FaceBitmap(), 157);
}

TEST_F(SimulationTest, UnitsAreAddedAndRemovedWhileRunning) {
    Simulation s(3);
    s.runUntil(3000);
    s.mainWindow().addUnit();
    EXPECT_EQ(s.mainWindow().unitCount(), 4);
    EXPECT_EQ(s.mainWindow().contentHeightDlu(), 240);
    ASSERT_NE(s.mainWindow().vantorWindow(3), nullptr);
    EXPECT_EQ(GET_PRESENT(3), 1);
    // The new regulator's first step comes one second after it was added.
    EXPECT_EQ(reg(s, 3).displayState(), 16);
    s.runUntil(3999);
    EXPECT_EQ(reg(s, 3).displayState(), 16);
    s.runUntil(4000);
    EXPECT_EQ(reg(s, 3).displayState(), 22);

    for (int i = 0; i < 6; ++i) {
        s.mainWindow().addUnit();
    }
    EXPECT_EQ(s.mainWindow().unitCount(), 10);
    s.mainWindow().addUnit();
    EXPECT_EQ(s.mainWindow().unitCount(), 10);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "only 10 transformers allowed !");

    for (int i = 0; i < 12; ++i) {
        s.mainWindow().removeUnit();
    }
    EXPECT_EQ(s.mainWindow().unitCount(), 1);
    EXPECT_EQ(s.mainWindow().contentHeightDlu(), 190);
    EXPECT_EQ(GET_PRESENT(1), 0);
    s.runUntil(30000);
    EXPECT_NEAR(measuredVoltage(0), 100.0, 0.01);
}

TEST_F(SimulationTest, RemovingAUnitInItsCommandPauseEndsThePause) {
    Simulation s(2);
    s.runUntil(2000);
    s.kernel().post(*s.mainWindow().vantorWindow(1), Cmd::Raise);
    s.kernel().drainPosted();
    EXPECT_TRUE(CommandPause());
    s.mainWindow().removeUnit();
    EXPECT_FALSE(CommandPause());
    s.runUntil(5000);
    EXPECT_EQ(reg(s, 0).displayState(), 22);
}

TEST_F(SimulationTest, NominalVoltageChangeKeepsTheVoltageInPercent) {
    Simulation s(2);
    setLoad(s, "50", "0");
    s.runUntil(5000);
    Globals().SetVar(kVarNennspannung, 10000);
    s.mainWindow().nominalVoltageChanged();
    s.runUntil(10000);
    double unetz = 0, angle = 0;
    GET_UNETZ_POL(0, unetz, angle);
    EXPECT_NEAR(unetz, 10000, 60);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_NEAR(measuredVoltage(i), 100.0, 0.3);
        EXPECT_EQ(reg(s, i).voltageTransformerFactor(), 100);
    }
    // A unit added after the change measures with the new factor too.
    s.mainWindow().addUnit();
    EXPECT_EQ(reg(s, 2).voltageTransformerFactor(), 100);
}

TEST_F(SimulationTest, SaveThenOpenRestoresTheConfiguration) {
    test::TempDir dir;
    const std::string path = dir.file("plant.cfg");
    {
        Simulation s(3);
        s.mainWindow().addUnit();
        s.mainWindow().addUnit();
        Globals().SetVar(kVarNennspannung, 110000);
        reg(s, 4).SetVar(301, 103.5);
        reg(s, 2).SetVar(306, 3);
        s.mainWindow().trafoWindow(4)->trafo().SetVar(kVarRi, 0.75);
        s.mainWindow().save(path);
        EXPECT_TRUE(sink.messages.empty());
    }
    ResetGlobalSettings();
    Simulation s(3);
    s.runUntil(1000);
    s.mainWindow().open(path);
    EXPECT_TRUE(sink.messages.empty()) << sink.messages[0].text;
    EXPECT_EQ(s.mainWindow().unitCount(), 5);
    EXPECT_EQ(Globals().nominalVoltage(), 110000);
    double value = 0;
    reg(s, 4).GetVar(301, value);
    EXPECT_EQ(value, 103.5);
    EXPECT_EQ(reg(s, 2).parallelProgram(), 3);
    s.mainWindow().trafoWindow(4)->trafo().GetVar(kVarRi, value);
    EXPECT_EQ(value, 0.75);
    EXPECT_EQ(reg(s, 0).voltageTransformerFactor(), 1100);

    // A file with fewer units removes the surplus ones before any unit reads its section.
    test::writeBytes(path, "[Global Settings]\r\nTrafoAnz=1\r\n");
    s.mainWindow().open(path);
    EXPECT_EQ(s.mainWindow().unitCount(), 1);
}

TEST_F(SimulationTest, OpeningAFileWithoutUnitCountKeepsTheUnits) {
    test::TempDir dir;
    const std::string path = dir.file("empty.cfg");
    test::writeBytes(path, "");
    Simulation s(4);
    s.mainWindow().open(path);
    EXPECT_EQ(s.mainWindow().unitCount(), 4);
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages[0].text,
              "Error in CFG-file: keyword \"TrafoAnz= \"not found\ndefault values are used");
}

// ---------------------------------------------------------------------------------------------
// Open and Save: one reading, one writing, all or nothing

class OpenSaveTest : public SimulationTest {
protected:
    // A configuration of `units` units saved by Kelvra itself, each with its own setpoint.
    std::string savedConfiguration(int units, double firstSetpoint) {
        const std::string path = dir.file("source-" + std::to_string(units) + ".cfg");
        {
            Simulation s(units);
            for (int i = 0; i < units; ++i) {
                reg(s, i).SetVar(kVarRegSollwert, firstSetpoint + i);
            }
            s.mainWindow().save(path);
        }
        ResetGlobalSettings();
        EXPECT_TRUE(sink.messages.empty());
        return test::readBytes(path);
    }
    std::size_t filesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()));
    }
    test::TempDir dir;
};

TEST_F(OpenSaveTest, SaveWritesTheFileOnceAndOpenReadsItOnce) {
    const std::string path = dir.file("plant.cfg");
    test::writeBytes(path, savedConfiguration(10, 90));
    test::FolderEvents events(dir.path().string());
    ASSERT_TRUE(events.watching());
    {
        Simulation s(10);
        s.mainWindow().save(path);
        EXPECT_EQ(events.of("plant.cfg").opened, 1);
        EXPECT_EQ(events.of("plant.cfg").movedIn, 1);
        EXPECT_EQ(events.created(), 1);
    }
    ResetGlobalSettings();
    Simulation s(3);
    s.mainWindow().open(path);
    EXPECT_FALSE(events.overflowed());
    EXPECT_EQ(events.of("plant.cfg").opened, 2);
    EXPECT_EQ(events.of("plant.cfg").movedIn, 1);
    EXPECT_EQ(s.mainWindow().unitCount(), 10);
    EXPECT_TRUE(sink.messages.empty());
}

// The file-size limit cuts the Save short after some bytes, as a full disk or a kill would:
// written key by key, the first units would already be in the file.
TEST_F(OpenSaveTest, SaveCutShortLeavesTheOldFile) {
    const std::string path = dir.file("plant.cfg");
    const std::string original = savedConfiguration(1, 95);
    test::writeBytes(path, original);
    Simulation s(10);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = original.size() * 3;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    s.mainWindow().save(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(test::readBytes(path), original);
    EXPECT_EQ(filesInFolder(), 2u); // the file and the source: no temporary file
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the CFG-file");
    EXPECT_EQ(sink.messages[0].owner, &s.mainWindow());
}

TEST_F(OpenSaveTest, SaveThatCannotWriteSaysSoOnce) {
    const std::string path = dir.file("folder.cfg");
    std::filesystem::create_directory(path);
    Simulation s(4);
    s.mainWindow().save(path);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Error writing the CFG-file");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(OpenSaveTest, SaveRemovesTemporaryFilesOfAnInterruptedSave) {
    const std::string path = dir.file("plant.cfg");
    test::writeBytes(path, savedConfiguration(2, 95));
    test::writeBytes(path + ".tmpK3xQ9a", "[Global Settings]\r\nTrafoAnz=");
    test::writeBytes(path + ".tmp", "not one of them");
    Simulation s(2);
    s.mainWindow().save(path);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".tmpK3xQ9a"));
    EXPECT_TRUE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(OpenSaveTest, OpenRefusesAFileLargerThanAnyConfiguration) {
    const std::string path = dir.file("video.cfg");
    std::string start = savedConfiguration(5, 95);
    test::writeBytes(path, start);
    std::filesystem::resize_file(path, 256u << 20); // sparse: no disk space needed
    Simulation s(3);
    s.mainWindow().open(path);
    EXPECT_EQ(s.mainWindow().unitCount(), 3);
    double setpoint = 0;
    reg(s, 0).GetVar(kVarRegSollwert, setpoint);
    EXPECT_EQ(setpoint, 100);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text,
              "The file \"" + path +
                  "\" is larger than 1 MB and cannot be a configuration file;\nit is not opened.");
    EXPECT_EQ(sink.messages[0].owner, &s.mainWindow());

    // A configuration padded with comments up to the limit is still one.
    start.resize(kMaxParameterFileBytes, ';');
    test::writeBytes(path, start);
    sink.clear();
    s.mainWindow().open(path);
    EXPECT_EQ(s.mainWindow().unitCount(), 5);
    EXPECT_TRUE(sink.messages.empty());
}

// A file that cannot be read at all is no file without keys: one box says why, with the path
// and the system's reason in the current language, and every unit stays as it was. Tests run as
// root, where permission bits do not stop reading, so the refused permission is tried in a child
// that gave its privileges up.
TEST_F(OpenSaveTest, OpenOfAFileThatCannotBeReadChangesNothing) {
    const std::string plant = dir.file("plant.cfg");
    test::writeBytes(plant, savedConfiguration(5, 95));
    ASSERT_EQ(::mkfifo(dir.file("pipe.cfg").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.cfg"));
    const struct Case {
        const char* name;
        std::string path;
        int language;
        const char* reason;
    } cases[] = {
        {"vanished", dir.file("gone.cfg"), 1, "no such file or folder"},
        {"in a vanished folder", dir.file("gone/plant.cfg"), 1, "no such file or folder"},
        {"a folder", dir.file("folder.cfg"), 1, "it is a folder"},
        {"a pipe", dir.file("pipe.cfg"), 1,
         "it is not a regular file but a device, a pipe or a socket"},
        {"a device", "/dev/zero", 1, "it is not a regular file but a device, a pipe or a socket"},
        {"a file as folder", plant + "/plant.cfg", 1, "a part of the path is not a folder"},
        {"vanished, in German", dir.file("gone.cfg"), 0, "Datei oder Ordner nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        Simulation s(3);
        reg(s, 1).SetVar(kVarRegSollwert, 104);
        s.mainWindow().trafoWindow(2)->trafo().SetVar(kVarRi, 0.75);
        sink.clear();
        EXPECT_FALSE(s.mainWindow().open(c.path));
        ASSERT_EQ(sink.messages.size(), 1u) << sink.messages[1].text;
        EXPECT_EQ(sink.messages[0].owner, &s.mainWindow());
        const std::string text = sink.messages[0].text;
        EXPECT_NE(text.find("\"" + c.path + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(s.mainWindow().unitCount(), 3);
        double value = 0;
        reg(s, 1).GetVar(kVarRegSollwert, value);
        EXPECT_EQ(value, 104);
        s.mainWindow().trafoWindow(2)->trafo().GetVar(kVarRi, value);
        EXPECT_EQ(value, 0.75);
        ResetGlobalSettings();
    }
    LanguageIndex = 1;

    // Without read permission, as a user who may not read the file.
    ::chmod(plant.c_str(), 0200);
    ::chmod(dir.path().c_str(), 0755);
    const pid_t child = ::fork();
    if (child == 0) {
        int verdict = 10;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            test::RecordingSink own;
            Simulation s(3);
            const bool read = s.mainWindow().open(plant);
            const bool one = own.messages.size() == 1 &&
                             own.messages[0].text.find("permission denied") != std::string::npos;
            verdict = !read && one && s.mainWindow().unitCount() == 3 ? 0 : 1;
        }
        ::_exit(verdict);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) {
        GTEST_SKIP() << "no other user to become";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A CR inside a name is accepted on reading (only line breaks end a line); the name must not
// make every later Save fail, nor may one unit that fails drop the others.
TEST_F(OpenSaveTest, OpenedConfigurationCanAlwaysBeSaved) {
    const std::string path = dir.file("named.cfg");
    std::string content = savedConfiguration(3, 95);
    const std::string name = "RegKennung=B:";
    const std::size_t at = content.find(name);
    ASSERT_NE(at, std::string::npos);
    content.replace(at, name.size(),
                    "RegKennung=Nord\rS\xFC"
                    "d\x01");
    test::writeBytes(path, content);
    Simulation s(1);
    s.mainWindow().open(path);
    ASSERT_EQ(s.mainWindow().unitCount(), 3);
    EXPECT_EQ(reg(s, 1).GetName(), "NordSüd");

    const std::string saved = dir.file("saved.cfg");
    s.mainWindow().save(saved);
    EXPECT_TRUE(sink.messages.empty()) << sink.messages[0].text;
    EXPECT_EQ(getProfileString(saved, "Regler 2", "RegKennung", "?"), "NordSüd");
    for (const char* section : {"Regler 2", "Regler 3"}) {
        EXPECT_NE(getProfileString(saved, section, "RegSollwert", "?"), "?") << section;
    }
    EXPECT_EQ(getProfileString(saved, "Trafo 3", "Xi", "?"), "5.00");
}

// A subscription lasts as long as its handle, wherever the handle is moved; an observer may end
// its own subscription or start another one while the instant is being told.
TEST(InstantSubscriptionTest, LastsAsLongAsItsHandle) {
    test::RecordingSink sink;
    Simulation s(1);
    int first = 0;
    int second = 0;
    int third = 0;
    InstantSubscription moved;
    InstantSubscription late;
    {
        InstantSubscription counting = s.observeInstants([&](EventKernel::Ms, bool) { ++first; });
        moved = std::move(counting);
        EXPECT_FALSE(counting);
        counting.reset(); // the moved-from handle unsubscribes nothing
    }
    InstantSubscription selfEnding;
    selfEnding = s.observeInstants([&](EventKernel::Ms, bool) {
        ++second;
        selfEnding.reset();
        late = s.observeInstants([&](EventKernel::Ms, bool) { ++third; });
    });
    s.runUntil(0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    s.runUntil(s.kernel().nextDue().value_or(1000));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    EXPECT_GE(third, 1);
    moved.reset();
    late = InstantSubscription();
    const int before = first + third;
    s.runUntil(5000);
    EXPECT_EQ(first + third, before);
}

} // namespace
} // namespace kelvra
