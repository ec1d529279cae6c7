// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <functional>
#include <string>

namespace kelvra {

class ParameterSet;

// Where Kelvra's files are. Two layouts exist: the program folder of the installation medium
// and of the build (the executable with KELVRA.INI and HTMLHelp beside it), and the packaged
// one, where the executable is in bin/ and its data in ../share/kelvra. The settings stay in
// the program folder's KELVRA.INI while this user may change it; otherwise that file only gives
// the defaults and the user's own file in the XDG configuration folder is read and written.

// Where the running program's files are, without a trailing separator: ProgramDir holds the help
// folders, the examples and the default settings file DefaultIniPath; IniPath is the settings
// file written. Empty until start-up sets them.
extern std::string ProgramDir;
extern std::string IniPath;
extern std::string DefaultIniPath;
// Takes dir as the program folder, with the settings file in it.
void SetProgramDir(const std::string& dir);

// What the places depend on, as the machine answers; tests pose any machine instead.
struct LocationFacts {
    std::string xdgConfigHome; // $XDG_CONFIG_HOME as set, possibly empty or relative
    std::string home;          // $HOME
    // Whether this user may replace the file at path, or create files in the folder at path.
    std::function<bool(const std::string& path)> mayWrite;
};

// The facts of the running process: its environment and access(2).
LocationFacts MachineFacts();

struct ProgramLocations {
    std::string programDir; // the help folders, the default KELVRA.INI and the examples
    std::string defaultIni; // programDir + "/KELVRA.INI"
    std::string iniPath;    // the settings file written, and read once it exists
};

// The folder of the program's data for an executable in executableDir: that folder itself when
// it holds HTMLHelp or KELVRA.INI, else ../share/kelvra when that exists, else executableDir
// (whose missing files then give today's messages). Without a trailing separator.
std::string ProgramDataDir(const std::string& executableDir);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty without either.
std::string UserConfigHome(const LocationFacts& facts);

// The places for an executable in executableDir. The settings file is the program folder's
// when it is beside the executable and this user may write it (or create it there); otherwise
// the user's configuration folder's kelvra/KELVRA.INI. A packaged installation's shared data is
// never written, even by a user who could. Without any configuration folder the program
// folder's file is kept, as the only place there is.
ProgramLocations ResolveProgramLocations(const std::string& executableDir,
                                         const LocationFacts& facts);

// Makes locations the program's: ProgramDir, IniPath and DefaultIniPath.
void SetProgramLocations(const ProgramLocations& locations);

// The file the settings are read from: IniPath once it exists, the defaults before.
std::string SettingsReadPath();

// Reads a set of the settings file from SettingsReadPath(); the messages are the set's own.
int ReadSettings(ParameterSet& set, MessageOwner owner);

// Writes a set into IniPath, creating the user's configuration folder first when IniPath lies
// there (missing folders above it 0700, as the XDG rules ask, the kelvra folder 0755 less the
// umask). A failure gives the set's own message.
int WriteSettings(ParameterSet& set, MessageOwner owner);

} // namespace kelvra
