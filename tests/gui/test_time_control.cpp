// SPDX-License-Identifier: MIT
// The Simulation menu of the desktop: pause, run, single step and the speeds change the
// driver, the status line follows the simulated clock, the tool bar fits in every language,
// and a recording is started and stopped from the menu.
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/csv_recording.h"
#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/kernel_driver_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/supervisor/supervisorwnd_view.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvra;

// Registering MessageAnswer as a metatype lets QTest::addColumn and QFETCH carry it in the data
// rows of recordingLeftBehindIsSettled.
Q_DECLARE_METATYPE(kelvra::MessageAnswer)

namespace {

// A process id that is certainly no running Kelvra: a child that has ended and been reaped.
pid_t endedProcess() {
    // The child calls _exit at once, which skips the parent's atexit handlers and Qt teardown;
    // waitpid then reaps it, so the returned id names a process that has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

class TimeControlTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test, so resources and dialog base units are set before the first
    // window is built.
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    // Runs before each test: index 1 is the "en" row of the language data, so each test starts in
    // English unless it sets another language itself.
    void init() { LanguageIndex = 1; }
    // Resets globals after each test, so a LanguageIndex set by one test does not carry into the
    // next.
    void cleanup() { ResetGlobalSettings(); }

    // Menus are counted from the end, so the check holds however many menus come before View.
    void menuSitsBetweenViewAndHelp() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        const QList<QAction*> menus = wnd.menuBar()->actions();
        // View, Simulation, then the Lessons menu right before Help.
        QVERIFY(menus.size() >= 4);
        QCOMPARE(menus.at(menus.size() - 4)->text(), QStringLiteral("&View"));
        QCOMPARE(menus.at(menus.size() - 3)->text(), QStringLiteral("&Simulation"));
        // The first entry of the Simulation menu carries MenuCmd::Run as its data.
        QCOMPARE(menus.at(menus.size() - 3)->menu()->actions().first()->data().toInt(),
                 MenuCmd::Run);
        QCOMPARE(menus.at(menus.size() - 2)->menu(), wnd.lessonsMenu());
    }

    void controlsChangeTheDriverAndTheStatusLine() {
        Simulation sim(3);
        KernelDriver driver(sim, nullptr);
        MainWnd wnd(sim, &driver);
        wnd.show();
        // The window is shown and exposed before the driver starts, so the key clicks below reach
        // a visible window.
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        driver.start();
        const RealTimeDriver& clock = driver.driver();
        // The lambda reads clock.now() at each call, so each comparison checks the label against
        // the clock at that moment.
        const auto timeText = [&] {
            return QStringLiteral("Simulated time: %1")
                .arg(QString::fromStdString(SimulatedTimeText(clock.now())));
        };
        // Just after start the clock runs at ×1: Run is disabled and Speed1 is checked.
        QVERIFY(!wnd.timeAction(MenuCmd::Run)->isEnabled());
        QCOMPARE(wnd.speedLabel()->text(), QStringLiteral("Speed: ×1"));
        QVERIFY(wnd.timeAction(MenuCmd::Speed1)->isChecked());

        wnd.timeAction(MenuCmd::Pause)->trigger();
        QVERIFY(clock.paused());
        QCOMPARE(wnd.speedLabel()->text(), QStringLiteral("Paused"));
        QVERIFY(wnd.timeAction(MenuCmd::Run)->isEnabled());
        QVERIFY(!wnd.timeAction(MenuCmd::Pause)->isEnabled());
        QCOMPARE(wnd.timeLabel()->text(), timeText());

        // Each step stands on the next tick, and the status line says where.
        const long ticks = sim.mainWindow().tickCount();
        // With i = 1, 2, 3 each Step must add exactly one tick (ticks + 1, + 2, + 3), move the
        // clock forward and leave it on a multiple of kTickPeriod.
        EventKernel::Ms last = clock.now();
        for (int i = 1; i <= 3; ++i) {
            wnd.timeAction(MenuCmd::Step)->trigger();
            QCOMPARE(sim.mainWindow().tickCount(), ticks + i);
            QVERIFY(clock.now() > last);
            QCOMPARE(clock.now() % MainWindowModel::kTickPeriod, 0);
            QCOMPARE(wnd.timeLabel()->text(), timeText());
            last = clock.now();
        }
        // qWait runs the event loop for 50 ms; a paused clock that still advanced would change
        // now().
        QTest::qWait(50); // a paused clock does not go on
        QCOMPARE(clock.now(), last);
        QCOMPARE(sim.mainWindow().tickCount(), ticks + 3);

        // Speeds are checked in turn: Speed10 gives 10, F9 raises it to 50, and two presses of F8
        // bring it down to 5.
        wnd.timeAction(MenuCmd::Speed10)->trigger();
        QCOMPARE(clock.speed(), 10);
        QVERIFY(wnd.timeAction(MenuCmd::Speed10)->isChecked());
        QVERIFY(clock.paused()); // a new speed does not start a paused clock
        QTest::keyClick(&wnd, Qt::Key_F9);
        QCOMPARE(clock.speed(), 50);
        QTest::keyClick(&wnd, Qt::Key_F8);
        QTest::keyClick(&wnd, Qt::Key_F8);
        QCOMPARE(clock.speed(), 5);
        // F5 resumes at the speed chosen while paused, ×5, rather than the ×1 the test began with.
        QTest::keyClick(&wnd, Qt::Key_F5);
        QVERIFY(!clock.paused());
        QCOMPARE(wnd.speedLabel()->text(), QStringLiteral("Speed: ×5"));
        const QString shownPaused = wnd.timeLabel()->text();
        // QTRY_VERIFY polls with the event loop running until the condition holds or its timeout
        // passes, so the running clock has time to tick.
        QTRY_VERIFY(sim.mainWindow().tickCount() > ticks + 3); // it runs again, and updates
        QTRY_VERIFY(wnd.timeLabel()->text() != shownPaused);
        // After F6 the label must equal the clock's exact instant, so pausing updates it at once
        // instead of waiting for the next update.
        QTest::keyClick(&wnd, Qt::Key_F6);
        QVERIFY(clock.paused());
        QCOMPARE(wnd.timeLabel()->text(), timeText()); // paused, the very instant
        // F7 steps from wherever F6 stopped the clock, and the clock still ends on a tick
        // boundary.
        QTest::keyClick(&wnd, Qt::Key_F7);
        QCOMPARE(clock.now() % MainWindowModel::kTickPeriod, 0);
    }

    void toolBarFitsInEveryLanguage_data() {
        // Each row gives a language index and the title the Simulation menu must show in that
        // language.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("menu");
        QTest::newRow("de") << 0 << QStringLiteral("&Simulation");
        QTest::newRow("en") << 1 << QStringLiteral("&Simulation");
        QTest::newRow("es") << 2 << QStringLiteral("&Simulación");
    }
    void toolBarFitsInEveryLanguage() {
        QFETCH(int, language);
        QFETCH(QString, menu);
        Simulation sim(3);
        KernelDriver driver(sim, nullptr);
        MainWnd wnd(sim, &driver);
        // The language dialog's part, as a user's choice leaves it.
        wnd.setModalRunner([language](QDialog&) {
            LanguageIndex = language;
            return 1;
        });
        // The language change runs before show(), so layout and the overlap checks below are made
        // in the chosen language.
        wnd.command(MenuCmd::Language);
        wnd.show();
        wnd.placeSupervisor();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        driver.start();
        // Pausing puts the speed label into its paused text, which is then compared with the
        // string table in the current language.
        wnd.timeAction(MenuCmd::Pause)->trigger();
        const QList<QAction*> menus = wnd.menuBar()->actions();
        QCOMPARE(menus.at(menus.size() - 3)->text(), menu);
        QCOMPARE(wnd.timeAction(MenuCmd::Step)->text(), QString::fromUtf8(GetString(8003, 16)));
        QCOMPARE(wnd.speedLabel()->text(), QString::fromUtf8(GetString(8009, 16)));
        // Every button of the tool bar is shown whole, none pushed into its overflow.
        QToolBar* bar = wnd.timeToolBar();
        // Separators have no button to check.
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            QWidget* button = bar->widgetForAction(action);
            QVERIFY2(button != nullptr && button->isVisible(), qPrintable(action->text()));
            // Button geometry is in tool bar coordinates, so containment in bar->rect() means no
            // button is cut off at the bar's edge.
            QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(action->text()));
        }
        // The supervisor stands over the right of the main window: the tool bar ends before it.
        wnd.supervisorWnd()->show();
        // The supervisor is its own window, so both rectangles are taken in global screen
        // coordinates before comparing.
        const QRect face(wnd.supervisorWnd()->mapToGlobal(QPoint(0, 0)),
                         wnd.supervisorWnd()->size());
        for (QAction* action : bar->actions()) {
            // Actions with no widget are skipped.
            if (QWidget* button = bar->widgetForAction(action)) {
                const QRect where(button->mapToGlobal(QPoint(0, 0)), button->size());
                QVERIFY2(!where.intersects(face), qPrintable(action->text()));
            }
        }
        QVERIFY(wnd.statusBar()->isVisible());
        // Setting KELVRA_GRAB_DIR saves a screenshot per language as time_control_<index>.png; the
        // result of save is not checked.
        const QByteArray dir = qgetenv("KELVRA_GRAB_DIR");
        if (!dir.isEmpty()) {
            wnd.grabWithSupervisor().save(QStringLiteral("%1/time_control_%2.png")
                                              .arg(QString::fromLocal8Bit(dir))
                                              .arg(language));
        }
    }

    void recordingFromTheMenu() {
        test::TempDir dir;
        const QString path = QString::fromStdString(dir.file("lesson.csv"));
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        QString filter;
        // The chooser returns the path without showing a dialog and records the first name filter
        // the dialog was given.
        wnd.setFileChooser([&](QFileDialog& dialog) {
            filter = dialog.nameFilters().constFirst();
            return path;
        });
        QVERIFY(!wnd.timeAction(MenuCmd::StopRecording)->isEnabled());
        wnd.command(MenuCmd::StartRecording);
        QCOMPARE(filter, QStringLiteral("CSV files (*.csv)"));
        QVERIFY(wnd.recording().active());
        QVERIFY(!wnd.timeAction(MenuCmd::StartRecording)->isEnabled());
        QVERIFY(wnd.timeAction(MenuCmd::StopRecording)->isEnabled());
        // The test expects the first row to start at time 800; 4000 / 800 gives the five rows
        // counted below.
        sim.runUntil(4000);
        wnd.command(MenuCmd::StopRecording);
        QVERIFY(!wnd.recording().active());
        const std::string csv = test::readBytes(path.toStdString());
        QVERIFY(csv.starts_with(CsvHeader() + "\n800,2,"));
        // One newline ends the header and one ends each of the five rows.
        QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), 1 + 5);
    }

    // A recording cut off by a Kelvra that was killed left its temporary file beside the chosen
    // one. The next recording to that name asks: Yes keeps its complete rows under a name of
    // their own, No deletes it. A file still locked by its writer is left alone, unasked.
    void recordingLeftBehindIsSettled_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<bool>("locked");
        QTest::newRow("kept") << MessageAnswer::Yes << false;
        QTest::newRow("deleted") << MessageAnswer::No << false;
        QTest::newRow("still being written") << MessageAnswer::Yes << true;
    }
    void recordingLeftBehindIsSettled() {
        QFETCH(MessageAnswer, answer);
        QFETCH(bool, locked);
        test::TempDir dir;
        const std::string path = dir.file("lesson.csv");
        const std::string kept = dir.file("lesson-interrupted.csv");
        // The left-behind name is the chosen path plus ".rec", the id of an ended process and
        // "-0", so the file's writer is surely gone.
        const std::string left = path + ".rec" + std::to_string(endedProcess()) + "-0";
        const std::string rows = CsvHeader() + "\n800,2,1\n";
        // The file holds complete rows and a cut-off last row, "1600,2", with no newline; keeping
        // it must save only the complete rows.
        test::writeBytes(left, rows + "1600,2");
        // flock locks belong to the open file, so a read-only descriptor can still take LOCK_EX
        // and stand in for a writer that is still running.
        const int writer = locked ? ::open(left.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (locked) {
            QCOMPARE(::flock(writer, LOCK_EX), 0);
        }
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.setFileChooser([&](QFileDialog&) { return QString::fromStdString(path); });
        // The sink collects every message shown and answers each with sink.answer.
        test::RecordingSink sink;
        sink.answer = answer;
        wnd.command(MenuCmd::StartRecording);
        if (locked) {
            // A locked file is neither asked about nor changed; closing the descriptor then
            // releases the lock.
            QVERIFY(sink.messages.empty());
            QCOMPARE(test::readBytes(left), rows + "1600,2");
            ::close(writer);
        } else {
            QCOMPARE(sink.messages.size(), std::size_t{1});
            QCOMPARE(sink.messages[0].buttons, MessageButtons::YesNo);
            // The question names both the chosen path and the name the rows would be kept under.
            QCOMPARE(sink.messages[0].text, FormatText(GetString(8000, 20), {path, kept}));
            // With either answer the temporary file is gone; only Yes leaves the kept copy.
            QVERIFY(!std::filesystem::exists(left));
            QCOMPARE(std::filesystem::exists(kept), answer == MessageAnswer::Yes);
            if (answer == MessageAnswer::Yes) {
                QCOMPARE(test::readBytes(kept), rows);
            }
        }
        // In all three rows the new recording starts, and it writes to the chosen path from its
        // first row.
        QVERIFY(wnd.recording().active());
        sim.runUntil(1600);
        wnd.command(MenuCmd::StopRecording);
        QVERIFY(test::readBytes(path).starts_with(CsvHeader() + "\n800,2,"));
    }

    void recordingFailureIsToldInTheLanguage() {
        // Index 0 is German, so the failure message must come in German.
        LanguageIndex = 0;
        test::TempDir dir;
        // The parent directory does not exist, so the file cannot be created.
        const std::string path = dir.file("missing/lesson.csv");
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        wnd.setFileChooser([&](QFileDialog&) { return QString::fromStdString(path); });
        test::RecordingSink sink;
        wnd.command(MenuCmd::StartRecording);
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(sink.messages[0].text,
                 CsvRecording::failureText(CsvRecording::Status::CannotCreate, path));
        QVERIFY(sink.messages[0].text.starts_with("Die Aufzeichnung kann nicht beginnen"));
        // After the failure no recording runs and Start stays available for another try.
        QVERIFY(!wnd.recording().active());
        QVERIFY(wnd.timeAction(MenuCmd::StartRecording)->isEnabled());
    }
};

KELVRA_QTEST_MAIN(TimeControlTest)
#include "test_time_control.moc"
