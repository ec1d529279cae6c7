// SPDX-License-Identifier: MIT
// The [Exercise] section of a configuration file and the timeline player: reading any file,
// writing what was read, and playing its timeline.
//
// Input: FILE-CONTENTS NUL TITLE NUL TEXT NUL TIMELINE (one action a line). A file without NUL
// is all file, so a configuration file is a seed as it is.
//
// What must hold, besides no crash and no undefined behaviour:
// - what the reader takes from any file can be saved: written, read and written again, it reads
//   the same and the second writing gives the same bytes;
// - an exercise made of the other fields that saving accepts reads back exactly as it was, and
//   writing that again gives the same bytes; one that saving refuses leaves no file;
// - the player carries out every action of the timeline that falls due, and no other.

#include "kelvra/engine/simulation.h"
#include "kelvra/params/parameter_file.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/session.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kelvra;
using namespace kelvra::fuzz;

// Simulated time the timeline is played for, after the moment it starts.
constexpr EventKernel::Ms kPlayedMs = 10000;

struct Fixture {
    Fixture() {
        installQuietSink();
        simulation.mainWindow().save(baseline);
        require(std::filesystem::exists(baseline), "the defaults could not be saved");
        network.load =
            std::make_pair(scenario::ShortestNumberText(simulation.loadPanel().model().value(1)),
                           scenario::ShortestNumberText(simulation.loadPanel().model().value(2)));
        network.line =
            std::make_pair(scenario::ShortestNumberText(simulation.linePanel().model().value(1)),
                           scenario::ShortestNumberText(simulation.linePanel().model().value(2)));
    }

    Simulation simulation;
    scenario::Session session{simulation, nullptr};
    scenario::TimelinePlayer& player = session.player();
    scenario::Exercise network; // the load and line of the defaults
    const std::filesystem::path dir = scratchDir();
    const std::string baseline = (dir / "defaults.cfg").string();
    const std::string input = (dir / "input.cfg").string();
    const std::string first = (dir / "first.cfg").string();
    const std::string second = (dir / "second.cfg").string();
};

std::string describe(const scenario::Exercise& e) {
    std::string text = e.title + "\x01" + e.text + "\x01";
    for (const auto& pair : {e.load, e.line}) {
        text += pair ? pair->first + "," + pair->second : "-";
        text += "\x01";
    }
    for (const std::string& line : e.timeline) {
        text += line + "\x02";
    }
    return text;
}

// Writes the exercise alone into a new file: the commit's status.
int writeAlone(const std::string& path, const scenario::Exercise& exercise) {
    std::filesystem::remove(path);
    ParameterFileWriter file(path, ParameterFile::Configuration);
    scenario::WriteExercise(file, exercise);
    return file.commit(nullptr);
}

// Written, read and written again: the same exercise and the same bytes.
void requireRoundTrip(const scenario::Exercise& exercise, const Fixture& fixture,
                      const char* what) {
    require(scenario::ExerciseStoreProblem(exercise).empty(),
            std::string(what) + ": refused: " + scenario::ExerciseStoreProblem(exercise));
    require(writeAlone(fixture.first, exercise) == 0, std::string(what) + ": not written");
    const scenario::ExerciseRead read = scenario::ReadExercise(fixture.first, nullptr);
    require(read.present && read.skipped.empty(), std::string(what) + ": entries skipped");
    require(describe(read.exercise) == describe(exercise),
            std::string(what) + ": read back differently");
    require(writeAlone(fixture.second, read.exercise) == 0,
            std::string(what) + ": not written again");
    require(readFile(fixture.first) == readFile(fixture.second),
            std::string(what) + ": written again differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const std::vector<std::string> fields = splitFields(asText(data, size), 4);

    writeFile(fixture.input, fields[0]);
    const scenario::ExerciseRead read = scenario::ReadExercise(fixture.input, nullptr);
    if (read.present) {
        requireRoundTrip(read.exercise, fixture, "read from the file");
    }

    scenario::Exercise made;
    made.title = fields[1];
    made.text = fields[2];
    if (!fields[3].empty()) {
        made.timeline = splitAt(fields[3], "\n");
    }
    if (scenario::ExerciseStoreProblem(made).empty()) {
        requireRoundTrip(made, fixture, "made of the fields");
    } else {
        require(writeAlone(fixture.first, made) == 1, "a refused exercise was saved");
        require(!std::filesystem::exists(fixture.first), "a refused exercise left a file");
    }

    if (read.actions.empty()) {
        return 0;
    }
    // From the same start every time, so that a finding reproduces.
    Simulation& simulation = fixture.simulation;
    simulation.mainWindow().open(fixture.baseline);
    scenario::ApplyExerciseNetwork(fixture.network, simulation);
    simulation.kernel().drainPosted();
    fixture.player.start(read.actions);
    simulation.runUntil(simulation.kernel().now() + kPlayedMs);
    const auto later = static_cast<std::size_t>(
        std::count_if(read.actions.begin(), read.actions.end(),
                      [](const scenario::Action& a) { return a.timeMs > kPlayedMs; }));
    require(fixture.player.remaining() == later, "the player left " +
                                                     std::to_string(fixture.player.remaining()) +
                                                     " actions, not " + std::to_string(later));
    fixture.player.stop();
    require(!fixture.player.running(), "the player runs on after stop");
    return 0;
}
