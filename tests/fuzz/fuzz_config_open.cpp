// SPDX-License-Identifier: MIT
// Opening any file as a configuration into all units, as the main window's Open does, then one
// tick and the supervisor's idle steps on what was read.
//
// The core keeps program-wide tables (network, channel, clGlobals), so the simulator is built
// once; before every input the configuration saved from the defaults is opened again, so an
// input finds the same units and parameters whatever ran before it.
//
// What must hold, besides no crash and no undefined behaviour: the units follow the unit count
// read, every parameter read lies inside its table's limits, and saving what was read and
// opening that again reads the same configuration (a second save writes the same bytes). A save
// writes some three hundred keys one by one, so two saves cost ten times the rest; the check
// runs for inputs whose length is a multiple of four, so that a finding reproduces.

#include "tests/fuzz/fuzz_support.h"

// The simulator's assembly, included here and nowhere else in the harnesses.
#include "kelvra/engine/simulation.h"

#include "kelvra/params/globals.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace kelvra;
using namespace kelvra::fuzz;

struct Fixture {
    Fixture() {
        installQuietSink();
        simulation.mainWindow().save(baseline);
        require(std::filesystem::exists(baseline), "the defaults could not be saved");
    }

    Simulation simulation;
    const std::filesystem::path dir = scratchDir();
    const std::string baseline = (dir / "defaults.cfg").string();
    const std::string input = (dir / "input.cfg").string();
    const std::string first = (dir / "first.cfg").string();
    const std::string second = (dir / "second.cfg").string();
};

void open(Simulation& simulation, const std::string& path) {
    simulation.mainWindow().open(path);
    simulation.kernel().drainPosted();
}

// Whatever a file holds, every parameter it sets ends inside the limits of its table. The
// permissible circulating currents are held as 100 divided by the value, so reading one back
// may miss its limit by a rounding.
void requireWithinLimits(ParameterSet& set, const std::string& what) {
    for (const VarDef& row : set.table()) {
        double value = row.minimum;
        set.GetVar(row.id, value);
        const double slack = 1e-12 * std::max(std::fabs(row.minimum), std::fabs(row.maximum));
        require(value >= row.minimum - slack && value <= row.maximum + slack,
                what + " " + row.key + " = " + std::to_string(value) + " outside [" +
                    std::to_string(row.minimum) + ", " + std::to_string(row.maximum) + "]");
    }
}

void requireConsistentUnits(MainWindowModel& main) {
    const int units = main.unitCount();
    require(units >= 1 && units <= 10, "unit count " + std::to_string(units));
    requireWithinLimits(Globals(), "clGlobals");
    for (int i = 0; i < 10; ++i) {
        const bool present = main.trafoWindow(i) != nullptr && main.vantorWindow(i) != nullptr &&
                             main.unitDisplay(i) != nullptr;
        const bool absent = main.trafoWindow(i) == nullptr && main.vantorWindow(i) == nullptr &&
                            main.unitDisplay(i) == nullptr;
        require(i < units ? present : absent,
                "the windows of unit " + std::to_string(i) + " do not follow the unit count");
        if (present) {
            requireWithinLimits(main.trafoWindow(i)->trafo(), "clTrafo " + std::to_string(i));
            requireWithinLimits(main.vantorWindow(i)->vantor(), "clVantor " + std::to_string(i));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    Simulation& simulation = fixture.simulation;
    MainWindowModel& main = simulation.mainWindow();

    open(simulation, fixture.baseline);
    writeFile(fixture.input, asText(data, size));
    open(simulation, fixture.input);
    requireConsistentUnits(main);
    simulation.runUntil(simulation.kernel().now() + MainWindowModel::kTickPeriod);

    if (size % 4 != 0) {
        return 0;
    }
    std::filesystem::remove(fixture.first);
    std::filesystem::remove(fixture.second);
    main.save(fixture.first);
    open(simulation, fixture.first);
    main.save(fixture.second);
    require(readFile(fixture.first) == readFile(fixture.second),
            "saving, opening and saving again changed the configuration");
    return 0;
}
