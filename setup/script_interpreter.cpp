// SPDX-License-Identifier: MIT
#include "setup/script_interpreter.h"

#include "setup/dest_folder.h"
#include "setup/messages.h"
#include "setup/setup_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

// The process environment, walked directly so programFilesFolder can match a variable's name
// without regard to case.
extern char** environ;

namespace setup {

namespace fs = std::filesystem;

namespace {

// Lengths must match first, so "rem" never matches "remark". The unsigned char cast keeps bytes
// above 127 valid arguments for tolower.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::size_t length = std::strlen(b);
    return a.size() == length && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // HOME is used only when it is an absolute path. Otherwise the effective user's password entry
    // decides, and "/" is used when that entry has no home folder.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

} // namespace

int progressPercent(std::int64_t finishedBytes, std::int64_t currentBytes,
                    std::int64_t completeSize) {
    // A zero or negative total, as before any SetCompleteCopySize, gives 0 and avoids a division
    // by zero.
    if (completeSize < 1) {
        return 0;
    }
    // Computed in double so large byte counts cannot overflow. For example, 300 finished plus 200
    // current bytes of 1000 gives 50.
    const double percent = static_cast<double>(finishedBytes + currentBytes) /
                           static_cast<double>(completeSize) * 100.0;
    // The result is bounded only to stay within int. Counts beyond the declared total give more
    // than 100.
    return static_cast<int>(std::min(percent, 1.0e9));
}

std::string programFilesFolder() {
    constexpr const char* kName = "programfiles";
    const std::size_t length = std::strlen(kName);
    // The first variable named programfiles, in any letter case, wins; its value may be empty. The
    // equals == length check makes sure the whole name matches.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        const auto equals = variable.find('=');
        if (equals == length && equalsIgnoringCase(variable.substr(0, equals), kName)) {
            return variable.substr(equals + 1);
        }
    }
    // Without such a variable, root installs under /opt and every other user under ~/.local/opt.
    if (geteuid() == 0) {
        return "/opt";
    }
    return (fs::path(homeFolder()) / ".local/opt").string();
}

bool installsForAllUsers() {
    return geteuid() == 0;
}

ScriptInterpreter::ScriptInterpreter(InstallerFrame& frame, ScriptSource script,
                                     std::string sourcePath)
    : m_frame(frame), m_script(std::move(script)), m_sourcePath(std::move(sourcePath)) {
    m_tokenizer.setBuffer(m_lineBuffer, sizeof m_lineBuffer);
}

// The modes reach both copy jobs at once, but they reach the menu only when begin runs. A later
// call therefore leaves the menu on the modes begin used.
void ScriptInterpreter::setForAllUsers(bool forAllUsers) {
    m_modes = forAllUsers ? FileModes::AllUsers : FileModes::User;
    m_copyExe.setFileModes(m_modes);
    m_copyDir.setFileModes(m_modes);
}

void ScriptInterpreter::begin() {
    m_menu.open(m_modes);
    m_state = InterpreterState::NextLine;
}

// Each backslash becomes a slash, so "a\b" becomes "a/b". Nothing else is rewritten.
std::string ScriptInterpreter::fileSystemPath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// One timer tick refreshes the progress, continues a running copy, reads and runs at most one
// script line, and then handles an abort. The states are checked in this order, so a copy that
// finishes in this tick lets the next line run in the same tick.
void ScriptInterpreter::tick() {
    // The deadline is fixed once, so a copy begun by this tick's line shares the same budget.
    const auto copyUntil = std::chrono::steady_clock::now() + m_copyBudget;
    if (m_frame.isCopyProgressShown()) {
        m_frame.setCopyProgress(percentage());
    }
    if (m_state == InterpreterState::Copying) {
        stepCopy(copyUntil);
    }
    if (m_state == InterpreterState::NextLine) {
        // A missing script source reads as no line. The index is raised before parsing, so errors
        // name lines counted from 1.
        const char* line = m_script ? m_script(m_lineIndex) : nullptr;
        ++m_lineIndex;
        // An empty or missing line would make the tokenizer complain about its own arguments;
        // the script is at fault, and the parse step says so.
        m_lineUsable = line != nullptr && line[0] != '\0' && m_tokenizer.start(line, "|");
        m_state = InterpreterState::Parse;
    }
    if (m_state == InterpreterState::Parse) {
        // executeLine gives false only when the path dialog was cancelled, and the Abort state it
        // left is then handled on the next tick.
        if (!executeLine()) {
            return;
        }
        // A copy that has just started may use what is left of the tick's budget, or a large
        // file on a fast disk would spend the whole first tick waiting.
        if (m_state == InterpreterState::Copying && std::chrono::steady_clock::now() < copyUntil) {
            stepCopy(copyUntil);
        }
    }
    if (m_state == InterpreterState::Abort) {
        // Waiting while the box is open keeps ticks of its event loop from entering this block
        // again. Afterwards the interpreter stays Idle and reads no further lines.
        m_state = InterpreterState::Waiting;
        showInfo(GetString(6003, 9));
        m_frame.hideCopyProgress();
        m_activeJob = nullptr;
        m_state = InterpreterState::Idle;
    }
}

void ScriptInterpreter::stepCopy(std::chrono::steady_clock::time_point until) {
    // A step may show a box; ticks of its event loop must not step the same job again.
    m_state = InterpreterState::Waiting;
    CExecute& job = *m_activeJob;
    // At least one step, so that a copy moves on however little time a tick leaves.
    do {
        job.step();
    } while (!job.isDone() && !job.hasFailed() && std::chrono::steady_clock::now() < until);
    // The copied byte count is stored even when the job failed or was cancelled.
    m_currentBytes = job.copiedBytes();
    if (m_state != InterpreterState::Waiting) {
        return; // cancelled meanwhile
    }
    // A finished job moves on to the next line, and a failed one is reported and aborts. Otherwise
    // the next tick steps the copy again.
    if (job.isDone()) {
        m_state = InterpreterState::NextLine;
    } else if (job.hasFailed()) {
        reportCopyFailure(job);
        m_activeJob = nullptr;
        m_state = InterpreterState::Abort;
    } else {
        m_state = InterpreterState::Copying;
    }
}

// Waiting while the warning is open stops nested ticks from reading more lines. In tick, the Abort
// that follows is handled later in the same tick.
void ScriptInterpreter::syntaxError(const std::string& what) {
    m_state = InterpreterState::Waiting;
    showWarning(formatText("Syntax Error: %s", what));
    m_state = InterpreterState::Abort;
}

bool ScriptInterpreter::executeLine() {
    // A line the tokenizer refused yields no command token.
    const char* commandToken = m_lineUsable ? m_tokenizer.next() : nullptr;
    if (commandToken == nullptr) {
        // The script has no command at this line: it is empty or the script ran out.
        syntaxError("line " + std::to_string(m_lineIndex));
        return true;
    }
    const std::string command(commandToken);
    std::vector<std::string> args;
    // Every remaining token becomes an argument. Arguments beyond what a command needs are
    // ignored.
    for (const char* token = m_tokenizer.next(); token != nullptr; token = m_tokenizer.next()) {
        args.emplace_back(token);
    }
    // Command names match without regard to case, so "COPYFILE" runs CopyFile.
    const auto is = [&command](const char* name) { return equalsIgnoringCase(command, name); };
    // When fewer arguments are given, needs reports a syntax error naming the command, which sets
    // Abort.
    const auto needs = [&](std::size_t count) {
        if (args.size() < count) {
            syntaxError(command);
            return false;
        }
        return true;
    };

    if (is("rem")) {
        m_state = InterpreterState::NextLine;
    } else if (is("end")) {
        // Both end and exit leave the interpreter Idle, so no further line is read; exit also ends
        // the application.
        m_state = InterpreterState::Idle;
    } else if (is("exit")) {
        m_state = InterpreterState::Idle;
        m_frame.quitApplication();
    } else if (is("SetDestPath")) {
        if (needs(1)) {
            m_destPath = fileSystemPath(args[0]);
            m_state = InterpreterState::NextLine;
        }
    } else if (is("SetProgramDestPath")) {
        if (needs(1)) {
            // No separator is added between the folder and the argument. "\App" with /opt gives
            // "/opt/App", while "App" gives "/optApp".
            m_destPath = fileSystemPath(programFilesFolder() + args[0]);
            m_state = InterpreterState::NextLine;
        }
    } else if (is("SetHarvexDestPath")) {
        // A fixed subfolder below the program-files folder, with its backslashes turned into
        // slashes.
        m_destPath = fileSystemPath(programFilesFolder() + "\\Korvan\\Harvex3");
        m_state = InterpreterState::NextLine;
    } else if (is("SetSourcePath")) {
        if (needs(1)) {
            m_sourcePath = fileSystemPath(args[0]);
            m_state = InterpreterState::NextLine;
        }
    } else if (is("AskDestPath")) {
        if (!askDestPath()) {
            // A cancelled dialog is reported on the next tick.
            return false;
        }
    } else if (is("ShowInfoMessage")) {
        if (needs(1)) {
            m_state = InterpreterState::Waiting;
            showInfo(args[0]);
            m_state = InterpreterState::NextLine;
        }
    } else if (is("ShowCopyProgress")) {
        m_frame.showCopyProgress();
        m_state = InterpreterState::NextLine;
    } else if (is("HideCopyProgress")) {
        m_frame.hideCopyProgress();
        m_state = InterpreterState::NextLine;
    } else if (is("SetCompleteCopySize")) {
        if (needs(1)) {
            std::int32_t size = 0;
            // Only a return of 1 counts as a number. Setting the total also resets both byte
            // counters, so the bar starts again at 0.
            if (readWholeNumber(args[0].c_str(), size) == 1) {
                m_completeSize = size;
                m_finishedBytes = 0;
                m_currentBytes = 0;
                m_state = InterpreterState::NextLine;
            } else {
                m_state = InterpreterState::Waiting;
                showWarning(formatText("Error in long variable '%s'", args[0]));
                m_state = InterpreterState::Abort;
            }
        }
    } else if (is("CopyFile")) {
        if (needs(2)) {
            // startCopy leaves the state Copying on success, and tick then steps the job.
            startCopy(m_copyExe, args[0], args[1]);
        }
    } else if (is("CopyDir")) {
        if (needs(2)) {
            startCopy(m_copyDir, args[0], args[1]);
        }
    } else if (is("CreateGroup")) {
        if (needs(3)) {
            m_state = InterpreterState::Waiting;
            // A program's own icon travels beside it on the medium, named after it.
            std::string icon = fileSystemPath(m_sourcePath + "\\" + args[1]) + ".svg";
            std::error_code ignored;
            if (!std::filesystem::is_regular_file(icon, ignored)) {
                icon.clear();
            }
            m_menu.createGroup(args[0], args[1], args[2], m_destPath, icon);
            m_state = InterpreterState::NextLine;
        }
    }
    // A state still at Parse means no branch matched the command, and that is reported as a syntax
    // error.
    if (m_state == InterpreterState::Parse) {
        syntaxError(command);
    }
    return true;
}

// Asks the frame for a path, starting from the current destination, then normalises it and checks,
// opens or creates the folder. Returns false only when the dialog was cancelled.
bool ScriptInterpreter::askDestPath() {
    m_state = InterpreterState::Waiting;
    std::string path = m_destPath;
    if (!m_frame.askDestPath(path)) {
        m_state = InterpreterState::Abort;
        return false;
    }
    path = fileSystemPath(path);
    // A trailing slash is dropped, except when the path is "/" itself.
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    // "~" is expanded only when it stands alone or is followed by a slash. "~/apps" becomes the
    // home folder plus "/apps", while "~user" stays as typed.
    if (path == "~" || path.starts_with("~/")) {
        path = homeFolder() + path.substr(1);
    }
    if (!path.empty()) {
        std::error_code error;
        // A relative path is resolved against the current folder and its dot segments are removed:
        // "a/../b" from /home/u gives "/home/u/b". If resolving fails, the path stays as typed.
        const fs::path absolute = fs::absolute(path, error);
        if (!error) {
            path = absolute.lexically_normal().string();
            if (path.size() > 1 && path.back() == '/') {
                path.pop_back();
            }
        }
    }
    m_destPath = path;

    // Every refusal comes before anything is made: a refused destination stays as it was.
    FolderFailure failure;
    if (m_destPath.size() > kMaxPathBytes) {
        // Cutting it would install somewhere the user never named.
        showInfo(formatText(GetString(8001, 11), std::to_string(kMaxPathBytes)));
        m_state = InterpreterState::Abort;
    } else if (!isCleanUtf8(m_destPath)) {
        // Its folder would carry a name nobody chose: the dialog shows such bytes as U+FFFD.
        showInfo(GetString(8103, 12));
        m_state = InterpreterState::Abort;
    } else if (liesInside(m_destPath, m_sourcePath)) {
        // Copying the medium into itself would nest installations and could never end.
        showInfo(formatText(GetString(8102, 12), m_destPath));
        m_state = InterpreterState::Abort;
    } else if (folderExists(m_destPath)) {
        // An existing folder is opened without creating it. If that works, the user must confirm
        // installing into it, and No aborts.
        if (!openDestinationFolder(m_destPath, false, m_modes, failure)) {
            // A refusal text from the folder code takes precedence over the generic message that
            // names the path.
            showInfo(failure.refusal.empty() ? formatText(GetString(7008, 10), m_destPath)
                                             : failure.refusal);
            m_state = InterpreterState::Abort;
        } else {
            m_state = askYesNo(formatText(GetString(6004, 9), m_destPath))
                          ? InterpreterState::NextLine
                          : InterpreterState::Abort;
        }
    } else if (!openDestinationFolder(m_destPath, true, m_modes, failure)) {
        showInfo(failure.refusal.empty() ? formatText(GetString(7008, 10), m_destPath)
                                         : failure.refusal);
        m_state = InterpreterState::Abort;
    } else {
        m_state = InterpreterState::NextLine;
    }
    return true;
}

void ScriptInterpreter::startCopy(CExecute& job, const std::string& source,
                                  const std::string& target) {
    // Both paths are joined with a backslash and then converted, so with destination "/opt/x" a
    // script's "sub\file" becomes "/opt/x/sub/file".
    const std::string composedSource = fileSystemPath(m_sourcePath + "\\" + source);
    const std::string composedTarget = fileSystemPath(m_destPath + "\\" + target);
    m_activeJob = &job;
    m_state = InterpreterState::Waiting;
    job.setDestinationRoot(m_destPath);
    // A return of 1 from start means the job began.
    if (job.start(composedSource, composedTarget) == 1) {
        // The previous job's bytes move into the finished total only when a new job starts.
        m_finishedBytes += m_currentBytes;
        m_currentBytes = 0;
        m_state = InterpreterState::Copying;
    } else {
        reportCopyFailure(job);
        m_activeJob = nullptr;
        m_state = InterpreterState::Abort;
    }
}

void ScriptInterpreter::reportCopyFailure(const CExecute& job) {
    std::string text = GetString(6006, 9);
    const CopyFailure failure = job.failure();
    if (!failure.path.empty()) {
        // The failing path and its reason are added only when the job names a path.
        text += "\n" + failure.path + ": " + failure.reason;
    }
    showWarning(text);
}

// Stops any running job, tells the user, hides the progress and quits. Unlike an abort through
// tick, this ends the application.
void ScriptInterpreter::cancelInstallation() {
    // No tick may go on copying while the box is open.
    m_state = InterpreterState::Waiting;
    if (m_activeJob != nullptr) {
        m_activeJob->cancel();
        m_activeJob = nullptr;
    }
    showInfo(GetString(6003, 9));
    m_frame.hideCopyProgress();
    m_state = InterpreterState::Idle;
    m_frame.quitApplication();
}

} // namespace setup
