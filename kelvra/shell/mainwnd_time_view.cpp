// SPDX-License-Identifier: MIT
// The main window's Simulation menu: the pace of the simulated clock (pause, run, single step,
// speeds), shared with a small tool bar, the status line with the simulated time and speed,
// and the recording of a session to CSV.
#include "kelvra/engine/csv_recording.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/load_profile.h"
#include "kelvra/scenario/session.h"
#include "kelvra/shell/kernel_driver_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/paced_repaint_view.h"
#include "kelvra/shell/recording_leftovers.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <filesystem>
#include <iterator>

namespace kelvra {

namespace {

QString text16(std::uint32_t id) {
    return QString::fromUtf8(GetString(id, 16));
}

QString withNumber(std::uint32_t id, int number) {
    return text16(id).replace(QStringLiteral("%d"), QString::number(number));
}

QString withText(std::uint32_t id, const QString& value) {
    return text16(id).replace(QStringLiteral("%s"), value);
}

constexpr int kSpeedIds[] = {MenuCmd::Speed1, MenuCmd::Speed2, MenuCmd::Speed5, MenuCmd::Speed10,
                             MenuCmd::Speed50};
static_assert(std::size(kSpeedIds) == std::size(MenuCmd::kSpeeds));

// The running clock's time is shown at most this often, the trend window's pace.
constexpr int kTimePaceMs = 66;

} // namespace

QAction* MainWnd::timeAction(int id) const {
    if (m_timeMenu == nullptr) {
        return nullptr;
    }
    for (QAction* action : m_timeMenu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

void MainWnd::buildTimeControls() {
    m_timeMenu = new QMenu(this);
    m_timeBar = new QToolBar(this);
    m_timeBar->setObjectName(QStringLiteral("timeControl"));
    m_timeBar->setMovable(false);
    m_timeBar->setFloatable(false);
    m_timeBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, m_timeBar);
    m_speedGroup = new QActionGroup(this);
    m_speedGroup->setExclusive(true);

    const auto add = [this](int id, const QKeySequence& key, bool onBar) {
        QAction* action = m_timeMenu->addAction(QString());
        action->setData(id);
        action->setShortcut(key);
        // The window's shortcuts work wherever the focus is in the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, id] { command(id); });
        if (onBar) {
            m_timeBar->addAction(action);
        }
        return action;
    };
    add(MenuCmd::Run, QKeySequence(Qt::Key_F5), true);
    add(MenuCmd::Pause, QKeySequence(Qt::Key_F6), true);
    add(MenuCmd::Step, QKeySequence(Qt::Key_F7), true);
    m_timeMenu->addSeparator();
    m_timeBar->addSeparator();
    for (const int id : kSpeedIds) {
        QAction* action = add(id, QKeySequence(), true);
        action->setCheckable(true);
        m_speedGroup->addAction(action);
    }
    add(MenuCmd::Slower, QKeySequence(Qt::Key_F8), false);
    add(MenuCmd::Faster, QKeySequence(Qt::Key_F9), false);
    m_timeMenu->addSeparator();
    // Recording stays in the menu: the tool bar ends left of where the supervisor stands.
    add(MenuCmd::StartRecording, QKeySequence(), false);
    add(MenuCmd::StopRecording, QKeySequence(), false);

    m_timeLabel = new QLabel(this);
    m_speedLabel = new QLabel(this);
    m_recordLabel = new QLabel(this);
    m_profileLabel = new QLabel(this);
    statusBar()->addWidget(m_timeLabel);
    statusBar()->addWidget(m_speedLabel);
    statusBar()->addWidget(m_recordLabel);
    statusBar()->addWidget(m_profileLabel, 1);
    statusBar()->setSizeGripEnabled(false);

    if (m_driver != nullptr) {
        // At x50 the batches come every 33 ms, each with a new time; shown at the trend's pace,
        // the label is laid out and painted half as often, and a paused clock still shows its
        // last instant at once.
        m_timePacer = new PacedRepaint(
            kTimePaceMs, [this] { showSimulatedTime(); }, this);
        connect(m_driver, &KernelDriver::clockChanged, m_timePacer, &PacedRepaint::changed);
        m_timePacer->follow(m_driver);
    }
    m_recording->setFailureHandler([this](CsvRecording::Status status) {
        // Not inside the instant that failed: a message box runs its own event loop.
        QMetaObject::invokeMethod(
            this, [this, status] { reportRecordingFailure(static_cast<int>(status)); },
            Qt::QueuedConnection);
    });
}

// Called from buildMenus, in every language: the texts follow it, the actions stay.
void MainWnd::insertTimeMenu() {
    m_timeMenu->setTitle(text16(8000));
    m_timeBar->setWindowTitle(text16(8015));
    for (QAction* action : m_timeMenu->actions()) {
        const int id = action->data().toInt();
        switch (id) {
        case MenuCmd::Run:
            action->setText(text16(8002));
            break;
        case MenuCmd::Pause:
            action->setText(text16(8001));
            break;
        case MenuCmd::Step:
            action->setText(text16(8003));
            break;
        case MenuCmd::Slower:
            action->setText(text16(8017));
            break;
        case MenuCmd::Faster:
            action->setText(text16(8018));
            break;
        case MenuCmd::StartRecording:
            action->setText(text16(8005));
            break;
        case MenuCmd::StopRecording:
            action->setText(text16(8006));
            break;
        default:
            for (std::size_t i = 0; i < std::size(kSpeedIds); ++i) {
                if (id == kSpeedIds[i]) {
                    action->setText(withNumber(8004, MenuCmd::kSpeeds[i]));
                    // On the tool bar the factor alone says it.
                    action->setIconText(QStringLiteral("×%1").arg(MenuCmd::kSpeeds[i]));
                }
            }
            break;
        }
    }
    // Before Help, after View: the last menu is Help.
    QMenuBar* bar = menuBar();
    bar->removeAction(m_timeMenu->menuAction());
    const QList<QAction*> menus = bar->actions();
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.constLast(), m_timeMenu);
    refreshTimeStatus();
}

bool MainWnd::timeCommand(int id) {
    switch (id) {
    case MenuCmd::StartRecording:
        startRecording();
        return true;
    case MenuCmd::StopRecording:
        stopRecording();
        return true;
    default:
        break;
    }
    if (m_driver == nullptr) {
        return false;
    }
    const bool handled = driveClock(id);
    if (handled) {
        refreshTimeStatus();
    }
    return handled;
}

bool MainWnd::driveClock(int id) {
    const int speed = m_driver->driver().speed();
    switch (id) {
    case MenuCmd::Run:
        m_driver->run();
        return true;
    case MenuCmd::Pause:
        m_driver->pause();
        return true;
    case MenuCmd::Step:
        m_driver->step();
        return true;
    case MenuCmd::Slower:
    case MenuCmd::Faster: {
        // The next listed speed down or up from the present one.
        int chosen = speed;
        for (const int factor : MenuCmd::kSpeeds) {
            if (id == MenuCmd::Faster && factor > speed) {
                chosen = factor;
                break;
            }
            if (id == MenuCmd::Slower && factor < speed) {
                chosen = factor;
            }
        }
        m_driver->setSpeed(chosen);
        return true;
    }
    default:
        break;
    }
    for (std::size_t i = 0; i < std::size(kSpeedIds); ++i) {
        if (id == kSpeedIds[i]) {
            m_driver->setSpeed(MenuCmd::kSpeeds[i]);
            return true;
        }
    }
    return false;
}

// The driver wakes at every regulator's step, ten and more times a second with ten units: a
// running clock's time is shown at each tick only, which keeps the idle status line from being
// laid out and painted at every wake. Paused, it shows the very instant, where a step stands.
void MainWnd::showSimulatedTime() {
    const bool paused = m_driver != nullptr && m_driver->driver().paused();
    const long tick = m_simulation.mainWindow().tickCount();
    if (paused || tick != m_timeShownTick) {
        m_timeShownTick = tick;
        const EventKernel::Ms now =
            m_driver != nullptr ? m_driver->driver().now() : m_simulation.kernel().now();
        m_timeLabel->setText(withText(8007, QString::fromStdString(SimulatedTimeText(now))));
        showProfileStatus();
    }
}

void MainWnd::showProfileStatus() {
    // Set only when it changes: a row is reached a few times a day, not at every tick.
    const QString text = QString::fromStdString(scenario::ProfileStatusText(m_session->profile()));
    if (text != m_profileLabel->text()) {
        m_profileLabel->setText(text);
    }
}

void MainWnd::fitTimeLabel() {
    // A label of fixed size changes its text without asking the status bar to lay itself out
    // anew, which it would do at every tick otherwise. Room for ten hours and more.
    const QString widest = withText(8007, QStringLiteral("000:00:00.0"));
    m_timeLabel->setFixedSize(m_timeLabel->fontMetrics().horizontalAdvance(widest) +
                                  2 * m_timeLabel->margin() + m_timeLabel->fontMetrics().height(),
                              m_timeLabel->fontMetrics().height() + 2 * m_timeLabel->margin());
}

void MainWnd::refreshTimeStatus() {
    const bool driven = m_driver != nullptr;
    const bool paused = driven && m_driver->driver().paused();
    const int speed = driven ? m_driver->driver().speed() : 1;
    fitTimeLabel();
    m_timeShownTick = -1;
    showSimulatedTime();
    m_speedLabel->setText(paused ? text16(8009) : withNumber(8008, speed));
    m_recordLabel->setText(
        m_recording->active()
            ? withText(8010, QFileInfo(QString::fromStdString(m_recording->path())).fileName())
            : QString());
    showProfileStatus();
    for (QAction* action : m_timeMenu->actions()) {
        const int id = action->data().toInt();
        if (id == MenuCmd::Run) {
            action->setEnabled(driven && paused);
        } else if (id == MenuCmd::Pause) {
            action->setEnabled(driven && !paused);
        } else if (id == MenuCmd::Step || id == MenuCmd::Slower || id == MenuCmd::Faster) {
            action->setEnabled(driven);
        } else if (id == MenuCmd::StartRecording) {
            action->setEnabled(!m_recording->active());
        } else if (id == MenuCmd::StopRecording) {
            action->setEnabled(m_recording->active());
        }
    }
    for (std::size_t i = 0; i < std::size(kSpeedIds); ++i) {
        if (QAction* action = timeAction(kSpeedIds[i])) {
            action->setEnabled(driven);
            action->setChecked(MenuCmd::kSpeeds[i] == speed);
        }
    }
}

void MainWnd::startRecording() {
    const QString path = ChooseExportFile(this, ExportKind::Csv, QStringLiteral("kelvra.csv"),
                                          m_dialogs.fileChooser());
    if (!path.isEmpty()) {
        startRecordingTo(path);
    }
    refreshTimeStatus();
}

void MainWnd::startRecordingTo(const QString& path) {
    settleAbandonedRecordings(path.toStdString());
    const CsvRecording::Status status = m_recording->start(path.toStdString());
    if (status != CsvRecording::Status::Ok) {
        ShowWarning(&m_simulation.mainWindow(),
                    CsvRecording::failureText(status, path.toStdString()));
    } else {
        // An exercise saved later holds what the user did from here on.
        restartActionRecording();
    }
    refreshTimeStatus();
}

void MainWnd::settleAbandonedRecordings(const std::string& path) {
    // What they hold was recorded and may be all there is of a session: the user decides.
    const MessageOwner owner = &m_simulation.mainWindow();
    for (const std::string& temporary :
         FindAbandonedRecordings(path, CurrentLockContext(), ProbeProcess)) {
        std::string proposed;
        std::error_code error;
        for (int number = 1; proposed.empty() || std::filesystem::exists(proposed, error);
             ++number) {
            proposed = InterruptedRecordingName(path, number);
        }
        const Message question{WindowTitle, FormatText(GetString(8000, 20), {path, proposed}),
                               MessageIcon::Question, MessageButtons::YesNo, owner};
        if (showMessage(question) == MessageAnswer::Yes) {
            std::string kept;
            if (KeepAbandonedRecording(temporary, path, kept) == LeftoverResult::Failed) {
                ShowWarning(owner, FormatText(GetString(8001, 20), {proposed, temporary}));
            }
        } else if (RemoveAbandonedRecording(temporary) == LeftoverResult::Failed) {
            ShowWarning(owner, FormatText(GetString(8002, 20), {temporary}));
        }
    }
}

void MainWnd::stopRecording() {
    const std::string path = m_recording->path();
    const CsvRecording::Status status = m_recording->stop();
    refreshTimeStatus();
    if (status != CsvRecording::Status::Ok) {
        ShowWarning(&m_simulation.mainWindow(), CsvRecording::failureText(status, path));
    }
}

void MainWnd::reportRecordingFailure(int status) {
    refreshTimeStatus();
    ShowWarning(
        &m_simulation.mainWindow(),
        CsvRecording::failureText(static_cast<CsvRecording::Status>(status), m_recording->path()));
}

} // namespace kelvra
