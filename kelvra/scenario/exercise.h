// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/scenario/action.h"
#include "platform/core/message_sink.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvra {
class NetPanel;
class ParameterFileWriter;
class ProfileDocument;
class Simulation;
} // namespace kelvra

namespace kelvra::scenario {

// The section that makes a configuration file an exercise. Readers that do not know it skip
// it, as they skip every section they do not read.
inline constexpr const char* kExerciseSection = "Exercise";

// What an exercise adds to a configuration: the network's load and line, a title and a short
// text for the trainee, and a timeline of actions in the --at syntax whose times count from
// the moment the file is opened.
struct Exercise {
    // The plain keys: the text of files that have one language only, and the fallback.
    std::string title;
    std::string text;
    // Title_de/Text_de, _en, _es, in the order of LanguageIndex; none where the file has none.
    std::array<std::optional<std::string>, 3> titles;
    std::array<std::optional<std::string>, 3> texts;
    // Where each unit's tap starts (Tap1..Tap10; none where absent: the tap a lesson's restart
    // leaves, 0) and which units start in manual operation (Manual1..Manual10 = 1).
    std::array<std::optional<int>, 10> taps{};
    std::array<bool, 10> manual{};
    // Typed into the panels as on the command line (--load IW,IB and --line R,X).
    std::optional<std::pair<std::string, std::string>> load;
    std::optional<std::pair<std::string, std::string>> line;
    std::vector<std::string> timeline;
    // A load profile that plays along (Profile=), as written: a relative name counts from the
    // folder of the exercise's file.
    std::optional<std::string> profile;

    // The title and text in language (0 German, 1 English, 2 Spanish), else the plain ones.
    const std::string& titleIn(int language) const;
    const std::string& textIn(int language) const;
};

// What an exercise file keeps, counted in characters (Unicode code points) as the dialog holds
// them. Saving refuses anything beyond, with a message; reading skips and names it rather than
// cutting it short. Together they keep the largest section (about 0.9 MB, escapes included) below
// the size up to which a configuration file is read at all.
inline constexpr std::size_t kMaxExerciseTitleChars = 400;
inline constexpr std::size_t kMaxExerciseTextChars = 10000;
inline constexpr std::size_t kMaxTimelineActions = 2000;
inline constexpr std::size_t kMaxTimelineLineChars = 400;
inline constexpr std::size_t kMaxExerciseProfileChars = 1000;
// The language suffixes of the keys, in the order of LanguageIndex.
inline constexpr std::array<const char*, 3> kExerciseLanguageKeys{"_de", "_en", "_es"};
// How far a file may move a tap from the middle position; a larger number is a damaged file.
inline constexpr int kMaxExerciseTap = 99;

// An exercise as read from a file: the entries that could be read, and the timeline parsed.
struct ExerciseRead {
    bool present = false; // the file has the section
    Exercise exercise;
    std::vector<Action> actions;      // in time order
    std::vector<std::string> skipped; // "key=value" of every entry that could not be read
};

// Why a timeline line cannot be part of an exercise: None when it can. A timeline may not
// open or save files: an exercise that opened itself at once would never end, and one that
// wrote files would overwrite the trainee's. A line above kMaxTimelineLineChars is TooLong.
enum class TimelineProblem { None, NotAnAction, FileAction, TooLong };
TimelineProblem CheckTimelineLine(const std::string& text, Action* parsed = nullptr);

// Reads the section of the configuration file at path. A file without it (or one that cannot
// be read) gives present = false and says nothing. Entries that cannot be read are skipped and
// named in one message, owned by owner, in the current language; the others are kept.
ExerciseRead ReadExercise(const std::string& path, MessageOwner owner);
// The same reading without the message, for a caller that only looks (which files are lessons,
// and their titles).
ExerciseRead ParseExercise(const std::string& path);
// The section of a file already read (an absent or unreadable one has none), without messages.
ExerciseRead ParseExercise(const ProfileDocument& file);
// The one message that names the entries the reading skipped, if any, owned by owner.
void ReportSkippedEntries(const ExerciseRead& read, const std::string& path, MessageOwner owner);

// Why the exercise cannot be saved as it is, in the current language, or an empty text when it
// can: a title, text or timeline beyond the limits above, a timeline line that CheckTimelineLine
// refuses, a load or line that is no number, a text that is not UTF-8. Whatever passes reads
// back exactly as it was.
std::string ExerciseStoreProblem(const Exercise& exercise);

// Writes the section's keys into a configuration file being written. Title and text are kept
// on their one line each with escapes (see docs/DESIGN.md, "Exercise files"): in the text "\\"
// and "\n" as ever; in both "\u{HEX}" for a character that Windows-1252 lacks, a control
// character, and a blank or quote at an end that the profile reader would strip. An exercise
// that ExerciseStoreProblem refuses is not written, and the file's commit fails.
bool WriteExercise(ParameterFileWriter& file, const Exercise& exercise);

// Types a pair of values into a load or line panel and applies them, as the user does.
void TypeIntoPanel(NetPanel& panel, const std::pair<std::string, std::string>& values);
// Restores the load and line of an exercise on a running simulation, as if they were typed
// into the panels.
void ApplyExerciseNetwork(const Exercise& exercise, Simulation& simulation);
// Moves every unit's tap the exercise names to where it starts it and puts the units it names into
// manual operation (the others stay as they are: automatic after a fresh start).
void ApplyExerciseUnits(const Exercise& exercise, Simulation& simulation);

// Where the profile an exercise file names lies: a relative name counts from the file's folder.
std::string ExerciseProfilePath(const std::string& exercisePath, const std::string& profile);

// A number as the shortest text that reads back to the same double.
std::string ShortestNumberText(double value);

} // namespace kelvra::scenario
