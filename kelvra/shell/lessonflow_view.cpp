// SPDX-License-Identifier: MIT
#include "kelvra/shell/lessonflow_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/session.h"
#include "kelvra/shell/desktopdialogs_view.h"
#include "kelvra/shell/exercisedlg_view.h"
#include "kelvra/shell/lessonpane_view.h"
#include "kelvra/shell/recorderwindows_view.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kelvra {

// The folder starts as ProgramDir + "/examples" until setFolder changes it.
LessonFlow::LessonFlow(Simulation& simulation, scenario::Session& session, DesktopDialogs& dialogs,
                       RecorderWindows& windows, QMainWindow* mainWindow, Hooks hooks)
    : m_simulation(simulation), m_session(session), m_dialogs(dialogs), m_windows(windows),
      m_mainWindow(mainWindow), m_hooks(std::move(hooks)), m_folder(ProgramDir + "/examples") {
    // The pane is docked on the right but kept hidden until showLesson first displays a lesson.
    m_pane = new LessonPane(m_session, mainWindow);
    mainWindow->addDockWidget(Qt::RightDockWidgetArea, m_pane);
    m_pane->hide();
    connect(m_pane, &LessonPane::startRequested, this, &LessonFlow::start);
    connect(m_pane, &LessonPane::restartRequested, this, &LessonFlow::restart);
    connect(m_pane, &LessonPane::closed, this, &LessonFlow::end);
    // Runs after every simulated instant; the progress line is refreshed only while the pane is
    // visible, so a hidden pane costs nothing per instant.
    m_observer = m_simulation.observeInstants([this](EventKernel::Ms, bool) {
        if (m_pane->isVisible()) {
            m_pane->refreshProgress();
        }
    });
}

LessonFlow::~LessonFlow() = default;

void LessonFlow::buildMenu() {
    // Before Help, the last menu, as the help pages describe the bar.
    QMenuBar* bar = m_mainWindow->menuBar();
    m_menu = new QMenu(QString::fromUtf8(GetString(8000, 24)), bar);
    const QList<QAction*> menus = bar->actions();
    // Inserting before the last action puts Lessons before Help; on an empty bar nullptr appends
    // it.
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.constLast(), m_menu);
    // The file at index i belongs to id kLessonFirst + i, the mapping command relies on.
    m_files.clear();
    for (const scenario::LessonEntry& entry : scenario::ListLessons(m_folder)) {
        const int id = kLessonFirst + static_cast<int>(m_files.size());
        // At most 100 entries fit (1300 to 1399): a 101st lesson would need 1400 and is left out.
        if (id > kLessonLast) {
            break;
        }
        m_files.push_back(entry.path);
        QAction* action = m_menu->addAction(ExerciseText(entry.titles.titleIn(LanguageIndex)));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] {
            // After the lesson opens, userChanged lets the driver act on it at once.
            command(id);
            m_hooks.userChanged();
        });
    }
    if (m_files.empty()) {
        // With no lessons found, a disabled entry (string 8008) stands in the menu.
        m_menu->addAction(QString::fromUtf8(GetString(8008, 24)))->setEnabled(false);
    }
}

bool LessonFlow::command(int id) {
    // False tells the caller the id is not this menu's. An id in range without a file, such as
    // 1350 when 10 lessons are listed, returns true and opens nothing.
    if (id < kLessonFirst || id > kLessonLast) {
        return false;
    }
    const auto index = static_cast<std::size_t>(id - kLessonFirst);
    if (index < m_files.size()) {
        openFile(m_files[index]);
    }
    return true;
}

scenario::Session::Opened LessonFlow::openStanding(const std::string& path) {
    // Read before pausing, so only a clock that was running is set running again, and only when
    // the file was no lesson.
    const bool wasPaused = m_hooks.paused();
    m_hooks.timeCommand(MenuCmd::Pause);
    const scenario::Session::Opened opened =
        m_session.open(path, scenario::Session::Opening::AsLesson);
    if (!opened.exercise && !wasPaused) {
        m_hooks.timeCommand(MenuCmd::Run);
    }
    return opened;
}

void LessonFlow::openFile(const std::string& file) {
    const scenario::Session::Opened opened = openStanding(file);
    // A lesson goes through showLesson; any other file only updates the units and, if it was read,
    // clears the lesson title.
    if (opened.exercise) {
        showLesson();
        return;
    }
    m_hooks.contentChanged();
    if (opened.read) {
        // A picture of the trend names a lesson only while one is open.
        m_windows.setLessonTitle(QString());
    }
}

void LessonFlow::showLesson() {
    // The clock waits while the text is read; Start runs it and the timeline together. The
    // simulation has just started anew at 0:00 with the clock standing, and nothing has run
    // since.
    const bool opened = m_session.lessonActive();
    // The clock, the units and the recorder windows are reset before checking lessonActive,
    // whether or not a lesson opened.
    m_hooks.clockReset();
    m_hooks.contentChanged();
    m_windows.restarted();
    if (!opened) {
        m_pane->hide();
        m_windows.setLessonTitle(QString());
        return; // the boxes have said why
    }
    m_windows.setLessonTitle(
        QString::fromStdString(m_session.lesson().exercise.titleIn(LanguageIndex)));
    m_pane->refresh();
    // isVisibleTo tests the pane's own hidden state, so a restart with the pane already open does
    // not widen the window again.
    if (!m_pane->isVisibleTo(m_mainWindow)) {
        // The pane comes beside the units, not over them: the window grows by its width.
        const int paneWidth = dluX(150);
        m_pane->setMinimumWidth(paneWidth);
        m_hooks.widenBy(paneWidth);
        m_pane->show();
    }
}

void LessonFlow::start() {
    // The session starts its timeline before the clock runs; refreshProgress then disables Start,
    // since the lesson is now started.
    m_session.start();
    m_hooks.timeCommand(MenuCmd::Run);
    m_pane->refreshProgress();
    m_hooks.userChanged();
}

void LessonFlow::restart() {
    if (!m_session.lessonPath().empty()) {
        // A copy, so path stays valid even if opening replaces what lessonPath refers to.
        const std::string path = m_session.lessonPath();
        // The result is not needed: showLesson asks the session whether a lesson is active.
        openStanding(path);
        showLesson();
    }
    // Called even without a lesson path to restart.
    m_hooks.userChanged();
}

void LessonFlow::end() {
    m_session.end();
    m_windows.setLessonTitle(QString());
}

void LessonFlow::relabel() {
    m_pane->refresh();
}

void LessonFlow::saveAsExercise() {
    // A lesson's texts in the other languages stay as they were; the dialog edits the current
    // language's. Where the units start is where the recording started, not where they are now.
    scenario::Exercise start = m_session.recordedExercise();
    const auto language = static_cast<std::size_t>(LanguageIndex);
    // The lesson keeps per-language texts when the current language's title or text is set. For
    // example, with LanguageIndex 1 and titles[1] set, the dialog edits that entry, the result
    // goes back into titles[1] and texts[1], and the plain title and text are restored.
    const bool perLanguage =
        language < start.titles.size() &&
        (start.titles[language].has_value() || start.texts[language].has_value());
    const std::string plainTitle = start.title;
    const std::string plainText = start.text;
    start.title = start.titleIn(LanguageIndex);
    start.text = start.textIn(LanguageIndex);
    ExerciseDlg dialog(start, m_session.recordingStart(), m_mainWindow);
    // A dialog that could not open, or one not closed with 1, saves nothing.
    if (!dialog.available() || m_dialogs.run(dialog) != 1) {
        return;
    }
    const QString path = m_dialogs.chooseConfigFile(true);
    // An empty path means no file was chosen.
    if (path.isEmpty()) {
        return;
    }
    scenario::Exercise exercise = dialog.exercise();
    if (perLanguage) {
        exercise.titles[language] = exercise.title;
        exercise.texts[language] = exercise.text;
        exercise.title = plainTitle;
        exercise.text = plainText;
    }
    // The saved start state is the dialog's, which began from recordingStart.
    m_session.saveExercise(path.toStdString(), dialog.startState(), exercise);
}

} // namespace kelvra
