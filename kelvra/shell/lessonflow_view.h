// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/subscription.h"
#include "kelvra/scenario/session.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QMainWindow;
class QMenu;

namespace kelvra {

class DesktopDialogs;
class LessonPane;
class RecorderWindows;
class Simulation;

// The desktop's side of a lesson: the Lessons menu, opening a file (a lesson shows its pane,
// paused at 0:00), the pane's Start, Restart and closing, and "Save as exercise…". What
// happens to the files and the timeline is the session's; this keeps the pane, the menu and
// the clock in step with it.
class LessonFlow : public QObject {
    Q_OBJECT
public:
    // What the flow asks of the main window around it.
    struct Hooks {
        std::function<void(int id)> timeCommand; // MenuCmd::Run or MenuCmd::Pause
        std::function<void()> clockReset;        // the clock and its status back to 0:00
        std::function<void()> contentChanged;    // the number of units may have changed
        std::function<void(int width)> widenBy;  // room for the pane beside the units
        std::function<void()> userChanged;       // a change the driver acts on at once
        std::function<bool()> paused;            // whether the clock stands
    };

    // The Lessons menu's entries, in the order of the shipped lessons' files.
    static constexpr int kLessonFirst = 1300;
    static constexpr int kLessonLast = 1399;

    LessonFlow(Simulation& simulation, scenario::Session& session, DesktopDialogs& dialogs,
               RecorderWindows& windows, QMainWindow* mainWindow, Hooks hooks);
    ~LessonFlow() override;

    LessonPane* pane() { return m_pane; }
    QMenu* menu() { return m_menu; }

    // Where the Lessons menu finds the lessons: the examples folder of the program's data.
    void setFolder(const std::string& folder) { m_folder = folder; }
    const std::string& folder() const { return m_folder; }
    // The Lessons menu, in the current language, before the last menu of the bar (Help).
    void buildMenu();
    // A Lessons menu entry opens its lesson; false for an id that is none.
    bool command(int id);

    void openFile(const std::string& file);
    void start();
    void restart();
    void end();
    void saveAsExercise();
    // The texts of the current language.
    void relabel();

private:
    // Shows the lesson the session has just opened (or says none is open), paused at 0:00.
    void showLesson();
    // Opens path with the clock standing: a lesson restarts the simulation at 0:00, and a
    // driver that caught up afterwards would run the new lesson on by the time it had been
    // running. A file that is no lesson lets the clock go on as it went.
    scenario::Session::Opened openStanding(const std::string& path);

    Simulation& m_simulation;
    scenario::Session& m_session;
    DesktopDialogs& m_dialogs;
    RecorderWindows& m_windows;
    QMainWindow* m_mainWindow;
    Hooks m_hooks;
    LessonPane* m_pane = nullptr;
    QMenu* m_menu = nullptr;
    std::string m_folder;
    std::vector<std::string> m_files;
    InstantSubscription m_observer;
};

} // namespace kelvra
