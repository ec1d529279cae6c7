// SPDX-License-Identifier: MIT
// "Save as exercise…" and the lesson pane beside the units, driven without a modal loop.
#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/load_profile.h"
#include "kelvra/scenario/session.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/exercisedlg_view.h"
#include "kelvra/shell/kernel_driver_view.h"
#include "kelvra/shell/lessonpane_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/scrollsurface_view.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBrowser>

#include <fstream>

namespace kelvra {

// Qt Test case for the exercise dialog, the lesson pane, the Lessons menu and the load profile;
// each private slot is one test, and a slot ending in _data supplies the rows that its namesake
// runs once per row.
class TestExerciseViews : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the resources it sets up are shared by every test and
    // row below.
    void initTestCase() { InitKelvraResources(); }
    // Runs after every test and after every data row, so a row that switches LanguageIndex cannot
    // carry its language into the next test; the tests that never set a language rely on the value
    // being 1.
    void cleanup() { LanguageIndex = 1; }

    // One row per language index, 0 to 2, named after the language it selects.
    void menuHasTheCommandAfterSaveAs_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("de") << 0;
        QTest::newRow("en") << 1;
        QTest::newRow("es") << 2;
    }
    // Finds the File menu as the menu bar's first action, looks for the Save as item by the
    // command kept in its data, and requires the very next item to be the exercise command with
    // the translated label.
    void menuHasTheCommandAfterSaveAs() {
        QFETCH(int, language);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // constFirst on an empty list is undefined, so this assumes the window built a menu bar
        // with File as its first entry.
        QMenu* file = wnd.menuBar()->actions().constFirst()->menu();
        QVERIFY(file != nullptr);
        const QList<QAction*> items = file->actions();
        // -1 means not found; the loop keeps the last match if the command appeared twice.
        qsizetype saveAs = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->data().toInt() == MenuCmd::SaveAs) {
                saveAs = i;
            }
        }
        // Also checks that Save as is not the last item, so saveAs + 1 is a valid index before it
        // is read.
        QVERIFY(saveAs >= 0 && saveAs + 1 < items.size());
        QCOMPARE(items[saveAs + 1]->data().toInt(), MenuCmd::SaveAsExercise);
        // The label comes from the string table for the LanguageIndex the row set, so each row
        // checks its own language's text.
        QCOMPARE(items[saveAs + 1]->text(), QString::fromUtf8(GetString(8000, 17)));
    }

    // The dialog offers what was done and the state it started from, the user edits both, and
    // the file gets the section with the start, not the state of the moment of saving.
    void saveAsExerciseWritesTheSection() {
        // Temporary folder for the exercise file that the command writes.
        test::TempDir dir;
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        // Times are in milliseconds; the recording below restarts at 1000, so this moment becomes
        // the start state the dialog offers.
        sim.runUntil(1000);
        // From here on, user changes are recorded; everything before 1000 ms is left out of the
        // offered timeline.
        wnd.restartActionRecording();
        // Keeps field 2 of the load panel as text at the start, to compare with what the dialog
        // shows in load field 1 and with the second load value written to the file.
        const std::string startIb = scenario::ShortestNumberText(sim.loadPanel().model().value(2));
        sim.runUntil(2000);
        // As the desktop's driver does after every user change: the instant is delivered.
        sim.loadPanel().editField(NetPanel::Value1, "120");
        sim.deliverInstant(sim.kernel().now());
        // The state keeps running after the edit, so if the file held the state of the moment of
        // saving instead of the start, the comparisons below would fail.
        sim.runUntil(3000);
        const QString path = QString::fromStdString(dir.file("lesson.cfg"));
        QStringList offered;
        QString startShown;
        // Stands in for the modal loop: every dialog the window would exec comes here; a dialog
        // that is not the exercise dialog returns 0 as if dismissed, and the exercise dialog is
        // read, edited as a user would, and returns its own result as exec() does.
        wnd.setModalRunner([&](QDialog& dialog) {
            auto* exercise = qobject_cast<ExerciseDlg*>(&dialog);
            if (exercise == nullptr) {
                return 0;
            }
            // Captured before the edits, so the comparison after the command checks what was
            // offered, not what the user typed.
            offered = exercise->timelineField()->toPlainText().split('\n');
            startShown = exercise->loadField(1)->text();
            // Only when KELVRA_GRAB_DIR is set is the dialog shown and saved as a picture;
            // otherwise the test never puts the dialog on screen.
            if (const QByteArray out = qgetenv("KELVRA_GRAB_DIR"); !out.isEmpty()) {
                exercise->show();
                exercise->grab().save(QString::fromUtf8(out) + "/exercise_dialog.png");
            }
            // Load field 0 becomes 80, which the file must keep as the first load value while the
            // second stays the untouched start value.
            exercise->loadField(0)->setText("80");
            // If row 0, column 1 holds no spin box the cast yields null, nothing is set, and the
            // check that taps[0] is 2 fails.
            if (auto* tap = qobject_cast<QSpinBox*>(exercise->unitTable()->cellWidget(0, 1))) {
                tap->setValue(2);
            }
            exercise->titleField()->setText("My lesson");
            exercise->textField()->setPlainText("Watch A.\nThen B.");
            // The appended blank line and trailing newline must be dropped: the file expects
            // exactly two timeline entries, the offered line and "40:manual=0".
            exercise->timelineField()->setPlainText(exercise->timelineField()->toPlainText() +
                                                    "\n\n40:manual=0\n");
            // Button 1 is the one the other tests show closing the dialog once the timeline is
            // valid.
            exercise->button(1);
            return exercise->result();
        });
        // The file chooser returns the fixed path instead of asking, so the command writes into
        // the temporary folder.
        wnd.setFileChooser([&](QFileDialog&) { return path; });
        wnd.command(MenuCmd::SaveAsExercise);
        QCOMPARE(offered, QStringList{"1:load=120,0"});
        // present is true only when the file holds an exercise section; the checks after it read
        // the values that section carries.
        const scenario::ExerciseRead read = scenario::ReadExercise(path.toStdString(), nullptr);
        QVERIFY(read.present);
        QCOMPARE(read.exercise.title, std::string("My lesson"));
        QCOMPARE(read.exercise.text, std::string("Watch A.\nThen B."));
        QCOMPARE(startShown, QString::fromStdString(startIb));
        QCOMPARE(read.exercise.load->first, std::string("80"));
        // The second load value in the file is still the one captured at 1000 ms, since the user
        // edited only field 0.
        QCOMPARE(read.exercise.load->second, startIb);
        QCOMPARE(read.exercise.taps[0], std::optional<int>(2));
        QCOMPARE(read.exercise.timeline, (std::vector<std::string>{"1:load=120,0", "40:manual=0"}));
    }

    void aLineThatIsNoActionKeepsTheDialogOpen() {
        // Collects the message boxes instead of showing them, so each refused attempt can be
        // counted.
        test::RecordingSink sink;
        QWidget owner;
        // An empty exercise and start state are enough to build the dialog outside the main
        // window.
        ExerciseDlg dialog(scenario::Exercise{}, scenario::StartState{}, &owner);
        // "5:add" alone is accepted further down, so "7:jump" is the line that makes this attempt
        // fail; the whole timeline is refused, not just that line.
        dialog.timelineField()->setPlainText("5:add\n7:jump");
        // open() shows the dialog without a loop, so its visibility can be checked after each
        // press of button 1.
        dialog.open();
        dialog.button(1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(sink.messages[0].text).contains("7:jump"));
        // A line of the open=… form is refused as well, adding a second message while the dialog
        // stays visible.
        dialog.timelineField()->setPlainText("5:open=x.cfg");
        dialog.button(1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(sink.messages.size(), std::size_t{2});
        // Once every line is an action, the dialog closes and exercise() returns the timeline as
        // typed.
        dialog.timelineField()->setPlainText("5:add");
        dialog.button(1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.exercise().timeline, std::vector<std::string>{"5:add"});
    }

    // What the file could not keep as it is keeps the dialog open with a message that says
    // why; within the limits, every character is kept.
    void whatTheFileCannotKeepKeepsTheDialogOpen_data() {
        // Each row gives a title and a timeline that break one limit, and the exact message that
        // must say which limit.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("timeline");
        QTest::addColumn<QString>("said");
        // 401 copies of a character beyond ASCII, so the limit of 400 counts characters, not the
        // bytes of its UTF-8 form.
        QTest::newRow("title")
            << QString(401, QChar(0x3A9)) << "5:add"
            << "The title has 401 characters; an exercise file keeps at most 400.";
        QTest::newRow("line") << "Lesson"
                              << "5:add\n\n   10:load=300," + QString(389, '0') + "  "
                              << "Line 3 of the timeline has 401 characters; an action may have "
                                 "at most 400.";
    }
    // Each row is refused once with its exact message; then a short title beyond ASCII and a valid
    // timeline are accepted, and the title comes back unchanged.
    void whatTheFileCannotKeepKeepsTheDialogOpen() {
        QFETCH(QString, title);
        QFETCH(QString, timeline);
        QFETCH(QString, said);
        test::RecordingSink sink;
        QWidget owner;
        ExerciseDlg dialog(scenario::Exercise{}, scenario::StartState{}, &owner);
        dialog.titleField()->setText(title);
        dialog.timelineField()->setPlainText(timeline);
        dialog.open();
        dialog.button(1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(sink.messages[0].text), said);
        // The expected std::string is the same UTF-8 literal, so the exercise keeps the title as
        // UTF-8 bytes without loss.
        dialog.titleField()->setText(QString::fromUtf8("φ und Ω"));
        dialog.timelineField()->setPlainText("5:add");
        dialog.button(1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.exercise().title, std::string("φ und Ω"));
    }

    // Opening restores load and line, shows the text beside the units with the clock waiting,
    // and Start starts the timeline; closing the pane instead ends the lesson.
    void openingShowsTheTextAndStartsTheTimeline_data() {
        // start true clicks Start after opening, false closes the pane instead.
        QTest::addColumn<bool>("start");
        QTest::newRow("start") << true;
        QTest::newRow("close") << false;
    }
    void openingShowsTheTextAndStartsTheTimeline() {
        QFETCH(bool, start);
        test::TempDir dir;
        const std::string path = dir.file("open.cfg");
        {
            // A separate simulation with two units writes the file in its own scope, so its
            // windows are gone before the simulation under test opens it.
            Simulation writer(2);
            scenario::Exercise exercise;
            exercise.title = "Lesson";
            exercise.text = "Read me.";
            // These values come back below as load value 1 of 300 and line value 2 of 2; the
            // single action "10:add" adds a unit ten seconds into the lesson.
            exercise.load = std::make_pair("300", "-150");
            exercise.line = std::make_pair("1", "2");
            exercise.timeline = {"10:add"};
            // The callback appends the exercise section to the configuration the main window
            // writes.
            writer.mainWindow().save(
                path, [&](ParameterFileWriter& file) { scenario::WriteExercise(file, exercise); });
        }
        // Three units before opening; the file's two units replace them, which the unit count
        // below checks.
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        bool modal = false;
        // Flags any dialog the window would run; opening a lesson must not ask anything.
        wnd.setModalRunner([&](QDialog&) {
            modal = true;
            return 0;
        });
        wnd.setFileChooser([&](QFileDialog&) { return QString::fromStdString(path); });
        wnd.show();
        // The clock is moved off zero first, so the check that now() is 0 shows opening reset it.
        sim.runUntil(5000);
        wnd.command(MenuCmd::Open);
        QVERIFY(!modal);
        LessonPane* pane = wnd.lessonPane();
        QVERIFY(pane->isVisible());
        QCOMPARE(pane->textView()->toPlainText(), QString("Read me."));
        QCOMPARE(pane->titleLabel()->text(), QString("Lesson"));
        QCOMPARE(sim.kernel().now(), 0);
        QCOMPARE(sim.loadPanel().model().value(1), 300.0);
        QCOMPARE(sim.linePanel().model().value(2), 2.0);
        QCOMPARE(sim.mainWindow().unitCount(), 2);
        // The timeline waits for Start: opening alone does not run the player.
        QVERIFY(!wnd.session().player().running());
        // The progress line names the first action in the form describe() gives it.
        QVERIFY(pane->progressLabel()->text().contains(
            LessonPane::describe(wnd.session().lesson().actions[0])));
        if (start) {
            QTest::mouseClick(pane->startButton(), Qt::LeftButton);
        } else {
            pane->close();
        }
        QCOMPARE(wnd.session().player().running(), start);
        QCOMPARE(wnd.session().lessonActive(), start);
        // Ten seconds after the point reached, which is when "10:add" is due: three units if the
        // lesson was started, still two if the pane was closed.
        sim.runUntil(sim.kernel().now() + 10000);
        QCOMPARE(sim.mainWindow().unitCount(), start ? 3 : 2);
        // The pane stays through the run and tells that the timeline is done.
        QCOMPARE(pane->isVisible(), start);
        if (start) {
            // Once the last action has run, the progress line shows the finished text of the
            // current language.
            QCOMPARE(pane->progressLabel()->text(), QString::fromUtf8(GetString(8006, 24)));
        }
    }

    // With the real clock running fast, opening a lesson (and restarting it) stands the clock
    // at 0:00: the driver must not catch up the time it ran before on the new lesson. A file
    // that is no lesson leaves the clock running.
    void openingALessonStopsTheRunningClockAtZero() {
        test::RecordingSink sink;
        test::TempDir dir;
        Simulation sim(3);
        // The driver holds the real-time clock; the main window gets it so opening and Restart can
        // stop it.
        KernelDriver driver(sim, nullptr);
        MainWnd wnd(sim, &driver);
        // Captured by reference in the chooser, so setting chosen later changes which file Open
        // gets.
        QString chosen = QString(KELVRA_EXAMPLES_DIR "/lesson5_master_slave.cfg");
        wnd.setFileChooser([&](QFileDialog&) { return chosen; });
        wnd.show();
        driver.start();
        const RealTimeDriver& clock = driver.driver();
        wnd.timeAction(MenuCmd::Speed1 + 4)->trigger(); // x50
        // QTRY_VERIFY keeps processing events until the condition holds or its timeout ends, so
        // the real clock has run more than five seconds.
        QTRY_VERIFY(clock.now() > 5000);
        // Round 0 opens the lesson through File › Open; round 1 sets the clock running again, lets
        // it pass five seconds and uses the pane's Restart; both must leave it paused at zero.
        for (int round = 0; round < 2; ++round) {
            if (round == 0) {
                wnd.command(MenuCmd::Open);
            } else {
                wnd.timeAction(MenuCmd::Run)->trigger();
                QTRY_VERIFY(clock.now() > 5000);
                QTest::mouseClick(wnd.lessonPane()->restartButton(), Qt::LeftButton);
            }
            QVERIFY(clock.paused());
            QCOMPARE(sim.kernel().now(), 0);
            QCOMPARE(clock.now(), 0);
            // 50 ms with events processed: the kernel still at zero shows the driver did not
            // replay the time it had run before.
            QTest::qWait(50);
            QCOMPARE(sim.kernel().now(), 0);
        }
        // A configuration without a lesson goes into the running simulation.
        const std::string plain = dir.file("plain.cfg");
        // Saving without a writer callback gives a configuration with no lesson section; 0 is the
        // result of a successful save.
        QCOMPARE(sim.mainWindow().save(plain), 0);
        // The lesson left the clock paused, so Run starts it again before the plain file is
        // opened.
        wnd.timeAction(MenuCmd::Run)->trigger();
        QTRY_VERIFY(clock.now() > 2000);
        chosen = QString::fromStdString(plain);
        wnd.command(MenuCmd::Open);
        // The plain file neither pauses nor rewinds the clock: it is still past two seconds.
        QVERIFY(!clock.paused());
        QVERIFY(clock.now() > 2000);
    }

    // Restart reopens the file's state and waits for Start again.
    void restartResetsAndWaits() {
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.setFileChooser(
            [&](QFileDialog&) { return QString(KELVRA_EXAMPLES_DIR "/lesson5_master_slave.cfg"); });
        wnd.show();
        wnd.command(MenuCmd::Open);
        LessonPane* pane = wnd.lessonPane();
        QTest::mouseClick(pane->startButton(), Qt::LeftButton);
        // Start is disabled once the lesson runs, so it cannot be started twice.
        QVERIFY(!pane->startButton()->isEnabled());
        // Forty seconds in, the first transformer's tap must have moved and the recorder must hold
        // samples, so the resets checked below are real changes.
        sim.runUntil(40000);
        QVERIFY(sim.mainWindow().trafoWindow(0)->trafo().tapPosition() != 0);
        QVERIFY(wnd.recorder().size() > 0);
        // Restart rewinds the kernel to zero, puts the tap back to 0, empties the recorder and
        // stops the player, while the pane stays with Start enabled again.
        QTest::mouseClick(pane->restartButton(), Qt::LeftButton);
        QCOMPARE(sim.kernel().now(), 0);
        QCOMPARE(sim.mainWindow().trafoWindow(0)->trafo().tapPosition(), 0);
        QCOMPARE(wnd.recorder().size(), std::size_t{0});
        QVERIFY(!wnd.session().player().running());
        QVERIFY(pane->startButton()->isEnabled());
        QVERIFY(pane->isVisible());
    }

    // The pane follows a change of language; files of today show their one text.
    void paneFollowsTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("de") << 0 << QString::fromUtf8("Lektion 5: Master und Slave");
        QTest::newRow("en") << 1 << QString("Lesson 5: Master and Slave");
        QTest::newRow("es") << 2 << QString::fromUtf8("Lección 5: Maestro y esclavo");
    }
    void paneFollowsTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.setFileChooser(
            [&](QFileDialog&) { return QString(KELVRA_EXAMPLES_DIR "/lesson5_master_slave.cfg"); });
        // The lesson is opened under language 1, set by cleanup; the language is changed only
        // afterwards, so the pane must update its texts rather than keep those it was opened with.
        wnd.command(MenuCmd::Open);
        LanguageIndex = language;
        // The language dialog is dismissed at once; LanguageIndex was already set directly, so the
        // command only has to make the window apply it.
        wnd.setModalRunner([](QDialog&) { return 0; });
        wnd.command(MenuCmd::Language);
        QCOMPARE(wnd.lessonPane()->titleLabel()->text(), title);
        QCOMPARE(wnd.lessonPane()->startButton()->text(), QString::fromUtf8(GetString(8002, 24)));
        QCOMPARE(wnd.lessonPane()->windowTitle(), QString::fromUtf8(GetString(8001, 24)));
        // One word from the lesson text of each language must appear, so the text view also
        // follows the change.
        QVERIFY(wnd.lessonPane()->textView()->toPlainText().contains(
            language == 0   ? QString::fromUtf8("höher")
            : language == 1 ? QString("raise")
                            : QString("suben")));
    }

    // The Lessons menu sits before Help, lists the shipped lessons by their titles in the
    // current language and opens the one chosen.
    void lessonsMenuListsAndOpens_data() {
        // Each row has the language and the start of the first lesson's title in that language.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("first");
        QTest::newRow("de") << 0 << QString::fromUtf8("Lektion 1");
        QTest::newRow("en") << 1 << QString("Lesson 1");
        QTest::newRow("es") << 2 << QString::fromUtf8("Lección 1");
    }
    void lessonsMenuListsAndOpens() {
        QFETCH(int, language);
        QFETCH(QString, first);
        LanguageIndex = language;
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // The menu is filled from this folder, the shipped examples.
        wnd.setLessonFolder(KELVRA_EXAMPLES_DIR);
        const QList<QAction*> menus = wnd.menuBar()->actions();
        QVERIFY(menus.size() >= 2);
        // The second-to-last menu bar entry is the Lessons menu.
        QCOMPARE(menus[menus.size() - 2]->menu(), wnd.lessonsMenu());
        QCOMPARE(wnd.lessonsMenu()->title(), QString::fromUtf8(GetString(8000, 24)));
        const QList<QAction*> items = wnd.lessonsMenu()->actions();
        // Eight entries for the shipped lessons, lesson 7 counted twice.
        QCOMPARE(items.size(), 8);
        QVERIFY(items[0]->text().startsWith(first));
        // Lesson 7 comes in two files, the narrow band before the wide one.
        const QString word = first.chopped(1);
        QVERIFY(items[6]->text().startsWith(word + "7:"));
        QVERIFY(items[7]->text().startsWith(word + "7b:"));
        // Opens the fifth entry; the pane's title must match the menu text and the file's two
        // units replace the three.
        items[4]->trigger();
        // isVisibleTo is used because the window itself is never shown in this test.
        QVERIFY(wnd.lessonPane()->isVisibleTo(&wnd));
        QCOMPARE(wnd.lessonPane()->titleLabel()->text(), items[4]->text());
        QCOMPARE(sim.mainWindow().unitCount(), 2);

        // A folder with no lessons leaves a single disabled entry instead of an empty menu.
        wnd.setLessonFolder(dirWithoutLessons.path().string());
        QCOMPARE(wnd.lessonsMenu()->actions().size(), 1);
        QVERIFY(!wnd.lessonsMenu()->actions()[0]->isEnabled());
    }

    // The main window with the pane during lesson 4, in the three languages.
    void grabs_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("de") << 0;
        QTest::newRow("en") << 1;
        QTest::newRow("es") << 2;
    }
    void grabs() {
        QFETCH(int, language);
        LanguageIndex = language;
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.setLessonFolder(KELVRA_EXAMPLES_DIR);
        wnd.show();
        // The pane's Start is clicked right away so the timeline runs during the thirty seconds
        // before the picture.
        wnd.lessonsMenu()->actions()[3]->trigger();
        QTest::mouseClick(wnd.lessonPane()->startButton(), Qt::LeftButton);
        sim.runUntil(30000);
        // Lets pending layout and painting happen, so the picture shows the current state.
        QCoreApplication::processEvents();
        const QPixmap shot = wnd.grab();
        QVERIFY(!shot.isNull());
        const QByteArray out = qgetenv("KELVRA_GRAB_DIR");
        if (!out.isEmpty()) {
            shot.save(QString("%1/lesson4_pane_%2.png").arg(QString::fromUtf8(out)).arg(language));
        }
        // The pane must not overlap the units' surface: it sits beside it, not over it.
        QVERIFY(wnd.lessonPane()->geometry().intersected(wnd.surface()->geometry()).isEmpty());
    }

    // File › Load profile… follows "Save as exercise…" with Stop profile; its dialog speaks the
    // language and starts among the shipped profiles; the status line names the profile and
    // its next row until the last, and is empty once the profile stops.
    void loadProfileShowsItsNextRow_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("de") << 0;
        QTest::newRow("en") << 1;
        QTest::newRow("es") << 2;
    }
    void loadProfileShowsItsNextRow() {
        QFETCH(int, language);
        LanguageIndex = language;
        test::RecordingSink sink;
        Simulation sim(3);
        // Not started: the test moves the clock itself and says when, as the driver does.
        KernelDriver driver(sim, nullptr);
        MainWnd wnd(sim, &driver);
        wnd.setLessonFolder(KELVRA_EXAMPLES_DIR);
        wnd.resize(1000, 700);
        wnd.show();
        QMenu* file = wnd.menuBar()->actions().constFirst()->menu();
        const QList<QAction*> items = file->actions();
        qsizetype exercise = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->data().toInt() == MenuCmd::SaveAsExercise) {
                exercise = i;
            }
        }
        // Needs three items after the exercise command: a separator, Load profile and Stop
        // profile.
        QVERIFY(exercise >= 0 && exercise + 3 < items.size());
        QVERIFY(items[exercise + 1]->isSeparator());
        QCOMPARE(items[exercise + 2]->data().toInt(), MenuCmd::LoadProfile);
        QCOMPARE(items[exercise + 2]->text(), QString::fromUtf8(GetString(8018, 26)));
        QCOMPARE(items[exercise + 3]->data().toInt(), MenuCmd::StopProfile);

        const QByteArray out = qgetenv("KELVRA_GRAB_DIR");
        const QString chosen = QString(KELVRA_EXAMPLES_DIR "/profiles/industrial_shifts.csv");
        bool asked = false;
        wnd.setFileChooser([&](QFileDialog& dialog) {
            asked = true;
            // QCOMPARE returns from the function it is in when it fails, which only compiles in a
            // function returning void; the lambda called at once gives it one, so the chooser can
            // still return the file.
            [&] {
                QCOMPARE(dialog.windowTitle(), QString::fromUtf8(GetString(8000, 26)));
                QCOMPARE(dialog.nameFilters().constFirst(), QString::fromUtf8(GetString(8020, 26)));
                // Comparing canonical paths lets the same folder match even when it is reached by
                // another spelling or link.
                QCOMPARE(QFileInfo(dialog.directory().absolutePath()).canonicalFilePath(),
                         QFileInfo(KELVRA_EXAMPLES_DIR "/profiles").canonicalFilePath());
                QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
            }();
            if (!out.isEmpty()) {
                dialog.resize(700, 420);
                dialog.show();
                QCoreApplication::processEvents();
                dialog.grab().save(
                    QString("%1/profile_dialog_%2.png").arg(QString::fromUtf8(out)).arg(language));
                dialog.hide();
            }
            return chosen;
        });
        // Nothing to stop before a profile plays; the menu says so when it opens.
        emit file->aboutToShow();
        QVERIFY(!items[exercise + 3]->isEnabled());
        // The profile is loaded at 1000 ms, the one second the row times below are shifted by.
        sim.runUntil(1000);
        items[exercise + 2]->trigger();
        QVERIFY(asked);
        QVERIFY(sink.messages.empty());
        QVERIFY(wnd.session().profile().active());
        emit file->aboutToShow();
        QVERIFY(items[exercise + 3]->isEnabled());
        // Three hours in milliseconds; the next row at 5:45 after the start at one second shows as
        // 5:45:01.0.
        sim.runUntil(3 * 3600 * 1000);
        // The label is updated on the driver's clockChanged, as when the driver moves the clock;
        // processEvents lets that update happen.
        emit driver.clockChanged();
        QCoreApplication::processEvents();
        // Started at 1 s: rows at 00:00, 02:00 and 02:30 are reached, the next is at 05:45.
        const QString shown = wnd.profileLabel()->text();
        QCOMPARE(shown,
                 QString::fromStdString(scenario::ProfileStatusText(wnd.session().profile())));
        QVERIFY2(shown.contains("industrial_shifts.csv") && shown.contains("5:45:01.0") &&
                     shown.contains("150") && shown.contains("-93"),
                 qPrintable(shown));
        // The profile label lives inside the status bar.
        QVERIFY(wnd.statusBar()->isAncestorOf(wnd.profileLabel()));
        if (!out.isEmpty()) {
            wnd.grab().save(
                QString("%1/profile_status_%2.png").arg(QString::fromUtf8(out)).arg(language));
        }
        // A refused file: one box, and the profile that plays goes on.
        test::TempDir dir;
        // The last row has two fields where the header names three, so the file is refused.
        test::writeBytes(dir.file("bad.csv"), "time,Iw,Ib\n0,1,2\n1,2\n");
        wnd.setFileChooser(
            [&](QFileDialog&) { return QString::fromStdString(dir.file("bad.csv")); });
        wnd.command(MenuCmd::LoadProfile);
        // One message for the refused file, and the label still shows the profile that was
        // playing.
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(wnd.profileLabel()->text(), shown);
        // Twenty-five hours is past the profile's last row, so the label shows the finished text
        // with the file name put in for %s.
        sim.runUntil(25 * 3600 * 1000);
        emit driver.clockChanged();
        QCoreApplication::processEvents();
        QCOMPARE(wnd.profileLabel()->text(),
                 QString::fromUtf8(GetString(8023, 26)).replace("%s", "industrial_shifts.csv"));
        // Stopping empties the label, and Stop is disabled the next time the menu opens.
        wnd.command(MenuCmd::StopProfile);
        QVERIFY(wnd.profileLabel()->text().isEmpty());
        emit file->aboutToShow();
        QVERIFY(!items[exercise + 3]->isEnabled());
    }

private:
    // An empty temporary folder, created with the test object and used as a lesson folder without
    // lessons.
    test::TempDir dirWithoutLessons;
};

} // namespace kelvra

KELVRA_QTEST_MAIN(kelvra::TestExerciseViews)
#include "test_exercise_views.moc"
