// SPDX-License-Identifier: MIT
// "Save as exercise…" and what opening an exercise shows, driven without a modal loop.
#include "kelvra/engine/simulation.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/exercisedlg_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/sim/exercise.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

#include <fstream>

namespace kelvra {

class TestExerciseViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitKelvraResources(); }
    void cleanup() { LanguageIndex = 1; }

    void menuHasTheCommandAfterSaveAs_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("de") << 0;
        QTest::newRow("en") << 1;
        QTest::newRow("es") << 2;
    }
    void menuHasTheCommandAfterSaveAs() {
        QFETCH(int, language);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QMenu* file = wnd.menuBar()->actions().constFirst()->menu();
        QVERIFY(file != nullptr);
        const QList<QAction*> items = file->actions();
        qsizetype saveAs = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->data().toInt() == MenuCmd::SaveAs) {
                saveAs = i;
            }
        }
        QVERIFY(saveAs >= 0 && saveAs + 1 < items.size());
        QCOMPARE(items[saveAs + 1]->data().toInt(), MenuCmd::SaveAsExercise);
        QCOMPARE(items[saveAs + 1]->text(), QString::fromUtf8(GetString(8000, 17)));
    }

    // The dialog offers what was done, the user edits it, and the file gets the section.
    void saveAsExerciseWritesTheSection() {
        test::TempDir dir;
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        sim.runUntil(1000);
        wnd.actionTimeline().restart();
        sim.runUntil(2000);
        // As the desktop's driver does after every user change: the instant is delivered.
        sim.loadPanel().editField(NetPanel::Value1, "120");
        sim.deliverInstant(sim.kernel().now());
        sim.runUntil(3000);
        const QString path = QString::fromStdString(dir.file("lesson.cfg"));
        QStringList offered;
        wnd.setModalRunner([&](QDialog& dialog) {
            auto* exercise = qobject_cast<ExerciseDlg*>(&dialog);
            if (exercise == nullptr) {
                return 0;
            }
            offered = exercise->timelineField()->toPlainText().split('\n');
            exercise->titleField()->setText("My lesson");
            exercise->textField()->setPlainText("Watch A.\nThen B.");
            exercise->timelineField()->setPlainText(exercise->timelineField()->toPlainText() +
                                                    "\n\n40:manual=0\n");
            exercise->button(1);
            return exercise->result();
        });
        wnd.setFileChooser([&](QFileDialog&) { return path; });
        wnd.command(MenuCmd::SaveAsExercise);
        QCOMPARE(offered, QStringList{"1:load=120,0"});
        const sim::ExerciseRead read = sim::ReadExercise(path.toStdString(), nullptr);
        QVERIFY(read.present);
        QCOMPARE(read.exercise.title, std::string("My lesson"));
        QCOMPARE(read.exercise.text, std::string("Watch A.\nThen B."));
        QCOMPARE(read.exercise.load->first, std::string("120"));
        QCOMPARE(read.exercise.timeline, (std::vector<std::string>{"1:load=120,0", "40:manual=0"}));
    }

    void aLineThatIsNoActionKeepsTheDialogOpen() {
        test::RecordingSink sink;
        QWidget owner;
        ExerciseDlg dialog(sim::Exercise{}, &owner);
        dialog.timelineField()->setPlainText("5:add\n7:jump");
        dialog.open();
        dialog.button(1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(sink.messages[0].text).contains("7:jump"));
        dialog.timelineField()->setPlainText("5:open=x.cfg");
        dialog.button(1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(sink.messages.size(), std::size_t{2});
        dialog.timelineField()->setPlainText("5:add");
        dialog.button(1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.exercise().timeline, std::vector<std::string>{"5:add"});
    }

    // What the file could not keep as it is keeps the dialog open with a message that says
    // why; within the limits, every character is kept.
    void whatTheFileCannotKeepKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("timeline");
        QTest::addColumn<QString>("said");
        QTest::newRow("title")
            << QString(401, QChar(0x3A9)) << "5:add"
            << "The title has 401 characters; an exercise file keeps at most 400.";
        QTest::newRow("line") << "Lesson"
                              << "5:add\n\n   10:load=300," + QString(389, '0') + "  "
                              << "Line 3 of the timeline has 401 characters; an action may have "
                                 "at most 400.";
    }
    void whatTheFileCannotKeepKeepsTheDialogOpen() {
        QFETCH(QString, title);
        QFETCH(QString, timeline);
        QFETCH(QString, said);
        test::RecordingSink sink;
        QWidget owner;
        ExerciseDlg dialog(sim::Exercise{}, &owner);
        dialog.titleField()->setText(title);
        dialog.timelineField()->setPlainText(timeline);
        dialog.open();
        dialog.button(1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(sink.messages[0].text), said);
        dialog.titleField()->setText(QString::fromUtf8("φ und Ω"));
        dialog.timelineField()->setPlainText("5:add");
        dialog.button(1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.exercise().title, std::string("φ und Ω"));
    }

    // Opening restores load and line, shows the text, and starts the timeline on request.
    void openingShowsTheTextAndStartsTheTimeline_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("start") << 1;
        QTest::newRow("close") << 2;
    }
    void openingShowsTheTextAndStartsTheTimeline() {
        QFETCH(int, answer);
        test::TempDir dir;
        const std::string path = dir.file("open.cfg");
        {
            Simulation writer(2);
            sim::Exercise exercise;
            exercise.title = "Lesson";
            exercise.text = "Read me.";
            exercise.load = std::make_pair("300", "-150");
            exercise.line = std::make_pair("1", "2");
            exercise.timeline = {"10:add"};
            writer.mainWindow().save(
                path, [&](ParameterFileWriter& file) { sim::WriteExercise(file, exercise); });
        }
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QString shown;
        QString caption;
        wnd.setModalRunner([&](QDialog& dialog) {
            auto* open = qobject_cast<ExerciseOpenDlg*>(&dialog);
            if (open == nullptr) {
                return 0;
            }
            shown = open->textView()->toPlainText();
            caption = open->windowTitle();
            return answer;
        });
        wnd.setFileChooser([&](QFileDialog&) { return QString::fromStdString(path); });
        wnd.command(MenuCmd::Open);
        QCOMPARE(shown, QString("Read me."));
        QCOMPARE(caption, QString("Lesson"));
        QCOMPARE(sim.loadPanel().model().value(1), 300.0);
        QCOMPARE(sim.linePanel().model().value(2), 2.0);
        QCOMPARE(sim.mainWindow().unitCount(), 2);
        QCOMPARE(wnd.timelinePlayer().running(), answer == 1);
        sim.runUntil(sim.kernel().now() + 10000);
        QCOMPARE(sim.mainWindow().unitCount(), answer == 1 ? 3 : 2);
    }

    // The dialogs as a user sees them, in the three languages.
    void grabs_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("de") << 0;
        QTest::newRow("en") << 1;
        QTest::newRow("es") << 2;
    }
    void grabs() {
        QFETCH(int, language);
        LanguageIndex = language;
        QWidget owner;
        sim::Exercise exercise;
        exercise.title = "Lesson 1: A load step with one regulator";
        exercise.text = "One unit, no load. At 10 s the load steps to Iw 300 A, Ib -150 A.\n"
                        "Watch regulator A raise the tap.";
        exercise.load = std::make_pair("0", "0");
        exercise.line = std::make_pair("2", "4");
        exercise.timeline = {"10:load=300,-150", "60:reg=0:305=4"};
        ExerciseDlg save(exercise, &owner);
        std::vector<sim::Action> actions(2);
        actions[1].timeMs = 60000;
        ExerciseOpenDlg open(exercise, actions, &owner);
        const QByteArray out = qgetenv("KELVRA_GRAB_DIR");
        for (QWidget* w : {static_cast<QWidget*>(&save), static_cast<QWidget*>(&open)}) {
            const QPixmap shot = w->grab();
            QVERIFY(!shot.isNull());
            if (!out.isEmpty()) {
                shot.save(QString("%1/%2_%3.png")
                              .arg(QString::fromUtf8(out), w->metaObject()->className())
                              .arg(language));
            }
        }
        QVERIFY(open.startButton() != nullptr);
        QCOMPARE(open.startButton()->text(), QString::fromUtf8(GetString(8010, 17)));
    }
};

} // namespace kelvra

KELVRA_QTEST_MAIN(kelvra::TestExerciseViews)
#include "test_exercise_views.moc"
