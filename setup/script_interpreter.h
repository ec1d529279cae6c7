// SPDX-License-Identifier: MIT
#pragma once

#include "setup/copydir.h"
#include "setup/copyexe.h"
#include "setup/desktop_menu.h"
#include "setup/string_tokenizer.h"

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace setup {

// What the interpreter needs from the window that drives it: the modal path dialog, the
// modeless progress dialog and the end of the application.
class InstallerFrame {
public:
    virtual ~InstallerFrame() = default;
    // Opens the destination path dialog with path as its text; true and the edited text on OK.
    virtual bool askDestPath(std::string& path) = 0;
    virtual void showCopyProgress() = 0;
    // Destroys the progress dialog if one is shown.
    virtual void hideCopyProgress() = 0;
    virtual bool isCopyProgressShown() const = 0;
    virtual void setCopyProgress(int percent) = 0;
    virtual void quitApplication() = 0;
};

enum class InterpreterState {
    Idle = 0,
    NextLine = 1,
    Parse = 2,
    Copying = 3,
    Waiting = 4,
    Abort = 5
};

// Line n of the script to run, null past its end.
using ScriptSource = std::function<const char*(std::size_t n)>;

// The share of the announced bytes copied so far, in percent cut toward zero; 0 when nothing was
// announced. Not limited to 100: the progress dialog does that.
int progressPercent(std::int64_t finishedBytes, std::int64_t currentBytes,
                    std::int64_t completeSize);

// The folder that "programfiles" names (looked up without regard to case); without it /opt for
// root and ~/.local/opt for everybody else.
std::string programFilesFolder();

// True when setup runs as root and therefore installs for all users of the machine.
bool installsForAllUsers();

// Runs an install script, one step per timer tick: at most one line per tick, and a running copy
// stepped block by block within a time budget of the tick. Every box or dialog opened inside a
// tick puts the interpreter into Waiting, so ticks that nested event loops deliver meanwhile do
// nothing but move the progress bar.
class ScriptInterpreter {
public:
    // The longest destination folder the system can open: PATH_MAX counts the terminating zero.
    static constexpr std::size_t kMaxPathBytes = PATH_MAX - 1;

    ScriptInterpreter(InstallerFrame& frame, ScriptSource script, std::string sourcePath);

    // Opens the desktop menu (text 6002 when it cannot be) and starts the script.
    void begin();
    // One timer tick.
    void tick();
    // The progress dialog's Cancel: reports text 6003 and ends the application, whatever runs.
    void cancelInstallation();

    // Installs for all users (see installsForAllUsers): the menu entries go into the system's
    // folders and files and new folders get their modes explicitly. Set before begin().
    void setForAllUsers(bool forAllUsers);
    bool forAllUsers() const { return m_modes == FileModes::AllUsers; }

    // How long one tick may keep stepping a copy job; zero gives one block per tick.
    void setCopyBudget(std::chrono::nanoseconds budget) { m_copyBudget = budget; }

    InterpreterState state() const { return m_state; }
    std::size_t lineIndex() const { return m_lineIndex; }
    const std::string& destPath() const { return m_destPath; }
    const std::string& sourcePath() const { return m_sourcePath; }
    std::int64_t completeSize() const { return m_completeSize; }
    std::int64_t finishedBytes() const { return m_finishedBytes; }
    std::int64_t currentBytes() const { return m_currentBytes; }
    int percentage() const {
        return progressPercent(m_finishedBytes, m_currentBytes, m_completeSize);
    }
    DesktopMenu& desktopMenu() { return m_menu; }

private:
    // Executes the fetched line; false when the tick must end at once.
    bool executeLine();
    void syntaxError(const std::string& what);
    // False when the user cancelled the dialog.
    bool askDestPath();
    void startCopy(CExecute& job, const std::string& source, const std::string& target);
    // Text 6006, with the file and the reason when the job knows them.
    void reportCopyFailure(const CExecute& job);
    // Steps the active job until it ends or the time is up, at least once.
    void stepCopy(std::chrono::steady_clock::time_point until);
    // A path of the script or the user as the file system wants it.
    static std::string fileSystemPath(const std::string& path);

    InstallerFrame& m_frame;
    ScriptSource m_script;
    InterpreterState m_state = InterpreterState::Idle;
    std::size_t m_lineIndex = 0;
    std::string m_destPath = "/tmp";
    std::string m_sourcePath;
    std::int64_t m_completeSize = 0;
    std::int64_t m_finishedBytes = 0;
    std::int64_t m_currentBytes = 0;

    char m_lineBuffer[256] = {};
    StringTokenizer m_tokenizer;
    bool m_lineUsable = false;

    FileModes m_modes = FileModes::User;
    CCopyExe m_copyExe;
    CCopyDir m_copyDir;
    CExecute* m_activeJob = nullptr;
    DesktopMenu m_menu;
    // Most of the 30 ms tick: the rest leaves the window time to paint and answer the user.
    std::chrono::nanoseconds m_copyBudget = std::chrono::milliseconds(25);
};

} // namespace setup
