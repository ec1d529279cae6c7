// SPDX-License-Identifier: MIT
// The views over the simulator: layout in dialog units, input reaching the right commands,
// texts following the language, message boxes through a recording sink.
#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/display.h"
#include "kelvra/controls/displaywnd_view.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/manualdlg_view.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/regulator/vantorpanelwnd_view.h"
#include "kelvra/regulator/vantorwnd_view.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/displaymodedlg_view.h"
#include "kelvra/shell/languagedlg_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/netpanelwnd_view.h"
#include "kelvra/shell/nominalvoltagedlg_view.h"
#include "kelvra/shell/scrollsurface_view.h"
#include "kelvra/shell/trafodlg_view.h"
#include "kelvra/supervisor/supervisorwnd_view.h"
#include "kelvra/trafo/trafo.h"
#include "kelvra/trafo/trafownd_view.h"
#include "platform/qt/focus_line_edit_view.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <cmath>

using namespace kelvra;

class ViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Resources load once per run, before any window is built; base units are fixed from the
    // layout font, so each dluRect, dluX and dluY below converts with the same factors the windows
    // use.
    void initTestCase() {
        InitKelvraResources();
        // The units the program lays out with, so that the tests see the same pixels.
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    // Each test starts in language 1, so the English captions expected in most rows hold; rows
    // that test another language set LanguageIndex again after this.
    void init() { LanguageIndex = 1; }
    // Settings changed by a test, such as the language, the nominal voltage or the help system,
    // are reset here so they cannot carry into the next test.
    void cleanup() { ResetGlobalSettings(); }

    void unitGeometry_data() {
        QTest::addColumn<int>("units");
        QTest::newRow("one unit") << 1;
        QTest::newRow("three units") << 3;
        QTest::newRow("ten units") << 10;
    }
    // Units are stacked 50 dialog units apart. For i = 2 the regulator sits at y = 120, the
    // transformer at 122 and the unit display at 115, all in dialog units.
    void unitGeometry() {
        QFETCH(int, units);
        Simulation sim(units);
        MainWnd wnd(sim, nullptr);
        for (int i = 0; i < units; ++i) {
            QCOMPARE(wnd.vantorWnd(i)->geometry(), dluRect(10, 20 + 50 * i, 50, 45));
            QCOMPARE(wnd.trafoWnd(i)->geometry(), dluRect(60, 22 + 50 * i, 50, 43));
            QCOMPARE(wnd.unitDisplay(i)->geometry(), dluRect(120, 15 + 50 * i, 60, 20));
        }
        // The surface grows only past three units: 1 or 3 units give 190 dlu, 10 units give 190 +
        // 50 × 7 = 540 dlu, and the width stays 340 dlu.
        QCOMPARE(wnd.surface()->contentSize(),
                 QSize(dluX(340), dluY(190 + 50 * std::max(0, units - 3))));
        // The network display with id 12 and the load and line panels keep their places whatever
        // the unit count.
        QCOMPARE(wnd.networkDisplay(12)->geometry(), dluRect(267, 50, 70, 20));
        QCOMPARE(wnd.loadPanel()->geometry(), dluRect(266, 110, 72, 80));
        QCOMPARE(wnd.linePanel()->geometry(), dluRect(193, 110, 72, 80));
        // The vertical scroll bar moves 2 per line step and 20 per page step.
        QCOMPARE(wnd.surface()->verticalScrollBar()->singleStep(), 2);
        QCOMPARE(wnd.surface()->verticalScrollBar()->pageStep(), 20);
    }

    void addAndRemoveUnits() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // Command 702 adds a fourth unit: its transformer lands at 22 + 50 × 3 = 172, and the
        // content grows to 190 + 50 × 1 = 240 dlu.
        wnd.command(702);
        QVERIFY(wnd.trafoWnd(3) != nullptr);
        QCOMPARE(wnd.trafoWnd(3)->geometry(), dluRect(60, 172, 50, 43));
        QCOMPARE(wnd.surface()->contentSize().height(), dluY(240));
        // Command 703 removes the last unit again. The height falls back to 190, because three or
        // fewer units need no extra room.
        wnd.command(703);
        QVERIFY(wnd.trafoWnd(3) == nullptr);
        QCOMPARE(wnd.surface()->contentSize().height(), dluY(190));
        // Ten more removals from two units leave one: the count stops at 1 rather than going to
        // zero or below.
        for (int i = 0; i < 10; ++i) {
            wnd.command(703);
        }
        QCOMPARE(sim.mainWindow().unitCount(), 1);
    }

    // At ten units an added unit is refused: the count stays 10 and exactly one box is recorded,
    // with string 1012 of table 2 as its text.
    void addEleventhUnitWarns() {
        test::RecordingSink sink;
        Simulation sim(10);
        MainWnd wnd(sim, nullptr);
        wnd.command(702);
        QCOMPARE(sim.mainWindow().unitCount(), 10);
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(sink.messages[0].text),
                 QString::fromUtf8(GetString(1012, 2)));
    }

    void panelFieldsAndScrollBars_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("messages");
        // Each row types into a load field and leaves it. Values outside the scale are clamped to
        // its end, 1500 showing as 1000 and -1200 as -1000. A negative Iw shows 0, and text that
        // is not a number shows 0 with one box.
        QTest::newRow("Iw above the scale") << 20 << "1500"
                                            << "1000" << 0;
        QTest::newRow("Iw negative") << 20 << "-5"
                                     << "0" << 0;
        QTest::newRow("Ib below the scale") << 21 << "-1200"
                                            << "-1000" << 0;
        QTest::newRow("not a number") << 20 << "abc"
                                      << "0" << 1;
    }
    void panelFieldsAndScrollBars() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, messages);
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        FocusLineEdit* edit = wnd.loadPanel()->field(field);
        edit->setText(typed);
        // The left signal is what triggers validation; setText alone changes nothing in the model.
        emit edit->left();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(static_cast<int>(sink.messages.size()), messages);
        // Field 20 pairs with scroll bar 26 and field 21 with bar 27. The view's thumb must match
        // the position the model computes after the clamped value.
        QCOMPARE(wnd.loadPanel()->scrollBar(field == 20 ? 26 : 27)->value(),
                 sim.loadPanel().scrollPosition(field == 20 ? 26 : 27));
    }

    void scrollBarLineStepChangesLoad() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QScrollBar* bar = wnd.loadPanel()->scrollBar(26);
        // The bar runs inverted to the current, so a step toward the top raises the load.
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // line up: +1 A
        QCOMPARE(wnd.loadPanel()->field(20)->text(), QStringLiteral("1"));
        bar->triggerAction(QAbstractSlider::SliderPageStepSub); // page up: +10 A
        QCOMPARE(wnd.loadPanel()->field(20)->text(), QStringLiteral("11"));
        QCOMPARE(bar->value(), sim.loadPanel().scrollPosition(26));
        // The bar's maximum is the bottom of the track, which maps to the lowest current, 0 A for
        // Iw.
        bar->triggerAction(QAbstractSlider::SliderToMaximum); // bottom: the lower end
        QCOMPARE(wnd.loadPanel()->field(20)->text(), QStringLiteral("0"));
    }

    void manualRaiseThroughDialog() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        auto& regulator = *sim.mainWindow().vantorWindow(0);
        // Command 203 on the model regulator opens its manual dialog, which the view then exposes
        // through manualDialog.
        regulator.command(203);
        ManualDlg* dialog = wnd.vantorWnd(0)->manualDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("A:> Manu:"));
        QTest::mouseClick(dialog->raiseButton(), Qt::LeftButton);
        // The button click does not act at once; it posts a message to the simulation kernel.
        // Draining delivers it and starts the regulator's command timer.
        QVERIFY(sim.kernel().hasPosted());
        sim.kernel().drainPosted();
        QVERIFY(regulator.commandTimerRunning());
        // Running to 3000 ms lets the timer expire, so the tap moves from 0 to 1.
        sim.runUntil(3000);
        QCOMPARE(sim.mainWindow().trafoWindow(0)->trafo().tapPosition(), 1);
        // The auto button also goes through the posted queue, and the manual dialog counts as
        // closed only once that queue is drained.
        QTest::mouseClick(dialog->autoButton(), Qt::LeftButton);
        sim.kernel().drainPosted();
        QVERIFY(!regulator.manualDialogOpen());
    }

    // A raise by the manual button at the highest tap: the tap stays, and the regulator shows
    // the end position in its symbol and its line, as it shows a command.
    void endPositionShownOnTheRegulator_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("raise");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("symbol");
        // The symbol numbers depend only on the direction, not on the language: the German row
        // expects the same 4096 + 23 as the English raise row.
        QTest::newRow("raise, English") << 1 << true << "Top end position" << 4096 + 23;
        QTest::newRow("lower, English") << 1 << false << "Bottom end position" << 4096 + 24;
        QTest::newRow("raise, German") << 0 << true << "Endstellung oben" << 4096 + 23;
    }
    void endPositionShownOnTheRegulator() {
        QFETCH(int, language);
        QFETCH(bool, raise);
        QFETCH(QString, line);
        QFETCH(int, symbol);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // Limits of 0 and 0 leave tap 0 as the only position, so either manual command hits an
        // end. The 0 returned is checked first so a refused limit does not pass silently.
        QCOMPARE(sim.mainWindow().trafoWindow(0)->trafo().SetTapLimits(0, 0), 0);
        auto& regulator = *sim.mainWindow().vantorWindow(0);
        regulator.command(203);
        ManualDlg* dialog = wnd.vantorWnd(0)->manualDialog();
        QVERIFY(dialog != nullptr);
        QTest::mouseClick(raise ? dialog->raiseButton() : dialog->lowerButton(), Qt::LeftButton);
        sim.kernel().drainPosted();
        QCOMPARE(wnd.vantorWnd(0)->lineText(), line);
        QCOMPARE(wnd.vantorWnd(0)->panel()->symbolImage(), symbol);
        // The symbol must exist as a resource image, and grabbing the window makes it paint with
        // it.
        QVERIFY(QFile::exists(QStringLiteral(":/images/%1.svg").arg(symbol)));
        QVERIFY(!wnd.vantorWnd(0)->grab().isNull());
        sim.runUntil(3000);
        // After the timer runs out the tap is still 0, and the regulator counts the refused
        // command as one blocked command.
        QCOMPARE(sim.mainWindow().trafoWindow(0)->trafo().tapPosition(), 0);
        QCOMPARE(sim.mainWindow().vantorWindow(0)->vantor().blockedCommands(), 1L);
    }

    // Every symbol the panel can show exists, in each of its three sets.
    void everyDisplayStateHasItsSymbol() {
        // Each program number is combined with every state from raise through the low end
        // position; on a failure the image number is printed.
        for (int program : {0, 1, 128}) {
            for (int state = kDisplayRaise; state <= kDisplayEndPositionLow; ++state) {
                const int image = DisplaySymbolImage(program, state);
                QVERIFY2(QFile::exists(QStringLiteral(":/images/%1.svg").arg(image)),
                         qPrintable(QString::number(image)));
            }
        }
    }

    void bitButtonPressDragSpace() {
        QWidget parent;
        // The button carries id 201, which it reports in its clicked signal and in idWord.
        BitButton button(201, &parent);
        button.setGeometry(0, 0, 30, 20);
        QSignalSpy spy(&button, &BitButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.isPressed());
        // Moving the pressed mouse outside the button drops the pressed state, so the release
        // outside does not count as a click.
        QMouseEvent away(QEvent::MouseMove, QPointF(100, 100), QPointF(100, 100), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &away);
        QVERIFY(!button.isPressed());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(spy.count(), 0);
        // A press and release inside emit one click carrying the button's id.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 201);
        // Tab does not click, but Space does, which raises the count to 2.
        QTest::keyClick(&button, Qt::Key_Tab);
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(spy.count(), 2);
        // A focus-in event sets the focus bit, which idWord ORs onto the id: 201 | kFocusBit.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&button, &in);
        QVERIFY(button.hasFocusBit());
        QCOMPARE(button.idWord(), 201 | BitButton::kFocusBit);
    }

    void languageSwitchRelabels() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // The modal runner stands in for running the dialog. It picks choice 31, presses button 1
        // and returns whatever result the dialog set.
        wnd.setModalRunner([](QDialog& dialog) {
            auto* language = qobject_cast<LanguageDlg*>(&dialog);
            if (language != nullptr) {
                language->choices()->button(31)->setChecked(true);
                language->button(1);
            }
            return dialog.result();
        });
        QCOMPARE(wnd.menuBar()->actions().first()->text(), QStringLiteral("&File"));
        // Command 801 opens the language dialog through the runner. Choice 31 yields LanguageIndex
        // 0, and the menu bar and the load panel labels are rebuilt in German.
        wnd.command(801);
        QCOMPARE(LanguageIndex, 0);
        QCOMPARE(wnd.menuBar()->actions().first()->text(), QStringLiteral("&Datei"));
        QCOMPARE(wnd.loadPanel()->label(0)->text(), QStringLiteral("Nennstrom[A]"));
        double stored = -1;
        // The choice is also written to the settings store under kVarLanguage; stored starts at -1
        // so an untouched value would show.
        Inits().GetVar(kVarLanguage, stored);
        QCOMPARE(stored, 0.0);
    }

    void nominalVoltageThroughDialog() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.setModalRunner([](QDialog& dialog) {
            if (auto* nominal = qobject_cast<NominalVoltageDlg*>(&dialog)) {
                // The edit text "15 kV" is parsed into 15000 volts when button 1 closes the
                // dialog, which command 701 opened.
                nominal->combo()->setEditText(QStringLiteral("15 kV"));
                nominal->button(1);
            }
            return dialog.result();
        });
        wnd.command(701);
        QCOMPARE(Globals().nominalVoltage(), 15000.0);
    }
    // Small fonts are raised to the 8 × 16 the pictures need; larger fonts keep their own.
    void layoutBaseUnits_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("raised");
        // An 11-pixel font measures below 8 by 16 in both axes, so the layout units are raised to
        // 8 and 16. A 30-pixel font measures above both and keeps its own units.
        QTest::newRow("8 points at 96 dpi") << 11 << true;
        QTest::newRow("a large font") << 30 << false;
    }
    void layoutBaseUnits() {
        QFETCH(int, pixels);
        QFETCH(bool, raised);
        QFont font = DialogFont();
        font.setPixelSize(pixels);
        const DialogBaseUnits own = ComputeDialogBaseUnits(font);
        const DialogBaseUnits layout = LayoutBaseUnits(font);
        if (raised) {
            QVERIFY(own.x < 8 && own.y < 16);
            QCOMPARE(layout.x, 8);
            QCOMPARE(layout.y, 16);
        } else {
            QVERIFY(own.x > 8 && own.y > 16);
            QCOMPARE(layout.x, own.x);
            QCOMPARE(layout.y, own.y);
        }
    }

    // The texts under the pictures need room below the pictures' fixed pixel sizes: two lines
    // of the transformer text below 52 px, one regulator line below 66 px.
    void textsFitTheirWindows_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Spanish") << 2;
    }
    void textsFitTheirWindows() {
        QFETCH(int, language);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        TrafoWnd* trafo = wnd.trafoWnd(0);
        const QFontMetrics trafoFont(trafo->font());
        // The transformer's tap text has exactly two lines, and both must fit the window width.
        const QStringList lines =
            QString::fromStdString(sim.mainWindow().trafoWindow(0)->tapText()).split('\n');
        QCOMPARE(lines.size(), 2);
        // Room for the text is whatever height is left below 52 px. On failure the message shows
        // that room and the line height.
        QVERIFY2(2 * trafoFont.height() <= trafo->height() - 52,
                 qPrintable(QStringLiteral("%1 px for two lines of %2 px")
                                .arg(trafo->height() - 52)
                                .arg(trafoFont.height())));
        for (const QString& line : lines) {
            QVERIFY2(trafoFont.horizontalAdvance(line) <= trafo->width(), qPrintable(line));
        }
        VantorWnd* vantor = wnd.vantorWnd(0);
        const QFontMetrics vantorFont(vantor->font());
        // One regulator line must fit below 66 px, and the panel must end above 66 px, so the
        // picture and the line never overlap.
        QVERIFY(vantorFont.height() <= vantor->height() - 66);
        // The end-position states say which end in the line under the panel.
        for (std::uint32_t id : {8005u, 8006u}) {
            const QString line = QString::fromUtf8(GetString(id, 28));
            QVERIFY2(vantorFont.horizontalAdvance(line) <= vantor->width(), qPrintable(line));
        }
        QVERIFY(vantor->panel()->geometry().bottom() < 66);
        // Network displays 10 to 12 must fit two font lines in their height, and their caption in
        // less than their width.
        for (int id : {10, 11, 12}) {
            DisplayWnd* display = wnd.networkDisplay(id);
            const QFontMetrics displayFont(display->font());
            QVERIFY(displayFont.height() <= display->height() / 2);
            const QString caption =
                QString::fromStdString(display->model().display().captionText());
            QVERIFY2(displayFont.horizontalAdvance(caption) < display->width(),
                     qPrintable(caption));
        }
    }

    // A regulator's model asks for a repaint at every timer message (showChanges); only a
    // change of what it shows is painted, and a change always is.
    void regulatorRepaintsOnlyWhatChanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("linePainted");
        QTest::addColumn<bool>("panelPainted");
        QTest::newRow("nothing changed") << "none" << false << false;
        QTest::newRow("mode: text and symbol") << "slave" << true << true;
        QTest::newRow("name: the window's title") << "name" << true << false;
    }
    void regulatorRepaintsOnlyWhatChanged() {
        QFETCH(QString, change);
        QFETCH(bool, linePainted);
        QFETCH(bool, panelPainted);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        VantorWnd* vantor = wnd.vantorWnd(0);
        // A first showChanges and an event pass flush whatever the window still had to paint, so
        // the counters below see only the effect of the change.
        vantor->showChanges();
        QCoreApplication::processEvents();

        // The filter counts paint events without consuming them; returning false lets each event
        // still reach the widget.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                paints += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        };
        // The line counter sits on the regulator window, whose text line is painted there; the
        // panel counter sits on the panel that holds the symbol.
        PaintCounter line;
        PaintCounter panel;
        vantor->installEventFilter(&line);
        vantor->panel()->installEventFilter(&panel);
        clVantor& regulator = vantor->model().vantor();
        const QString textBefore = vantor->lineText();
        if (change == QLatin1String("slave")) {
            // SetSlave changes both the text and the symbol, so both widgets repaint. The name
            // only sets the window title, and the row expects the line to repaint but not the
            // panel.
            regulator.SetSlave();
        } else if (change == QLatin1String("name")) {
            regulator.SetName("Tested");
        }
        vantor->showChanges();
        QCoreApplication::processEvents();
        QCOMPARE(line.paints > 0, linePainted);
        QCOMPARE(panel.paints > 0, panelPainted);
        // Of the three rows, only the mode change alters the line text; a rename leaves it as it
        // was.
        QCOMPARE(vantor->lineText() != textBefore, change == QLatin1String("slave"));
        if (change == QLatin1String("name")) {
            QCOMPARE(vantor->windowTitle(), QStringLiteral("Tested"));
        }
    }

    // The supervisor is a window of its own, standing in the bay beside the surface, clear of
    // the displays.
    void supervisorStandsAtItsScreenPosition() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // placeSupervisor puts the top-level face window inside the bay; both are compared in
        // global coordinates through mapToGlobal.
        wnd.placeSupervisor();
        SuperVisorWnd* face = wnd.supervisorWnd();
        QVERIFY(face->isWindow());
        QCOMPARE(face->parentWidget(), &wnd);
        QCOMPARE(face->windowTitle(), QStringLiteral("Supervisor"));
        const QRect bay(wnd.supervisorBay()->mapToGlobal(QPoint(0, 0)),
                        wnd.supervisorBay()->size());
        // The frame geometry, including the window decoration, must lie inside the bay.
        QVERIFY(bay.contains(face->frameGeometry()));
        QCOMPARE(face->size(), QSize(dluX(40), dluY(50)));
    }

    void supervisorFaceFollowsTheCore_data() {
        QTest::addColumn<double>("deviation");
        QTest::addColumn<int>("face");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("verdict");
        // With the other two regulators at 1.5, only unit A's value decides. 0.6 passes with face
        // 157 and yellow, while 0.5 is too small and gives face 156 and red.
        QTest::newRow("deviation on the limit passes")
            << 0.6 << 157 << QColor(255, 255, 0) << "no errors found";
        QTest::newRow("deviation too small")
            << 0.5 << 156 << QColor(255, 0, 0) << "VANTOR A:>\nmax. deviation is too small";
    }
    void supervisorFaceFollowsTheCore() {
        QFETCH(double, deviation);
        QFETCH(int, face);
        QFETCH(QColor, colour);
        QFETCH(QString, verdict);
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        SuperVisorWnd* window = wnd.supervisorWnd();
        QCOMPARE(window->faceImage(), 157); // nothing decided yet
        for (int i = 0; i < 3; ++i) {
            sim.mainWindow().vantorWindow(i)->vantor().SetVar(kVarRegRegelabw, 1.5);
        }
        sim.mainWindow().vantorWindow(0)->vantor().SetVar(kVarRegRegelabw, deviation);
        // Six idle steps let the supervisor check the regulators and update its face before it is
        // read.
        for (int i = 0; i < 6; ++i) {
            sim.idleStep();
        }
        QCOMPARE(window->faceImage(), face);
        // The painted face, not only the chosen number: sample the forehead.
        const QImage shot = window->grab().toImage();
        // The sample point is halfway across, 2 dlu plus 12 px down. It is scaled by the grab's
        // device pixel ratio, so at a ratio of 2 the point (40, 44) reads pixel (80, 88).
        const QPointF spot(window->width() / 2.0, dluY(2) + 12.0);
        const QColor forehead = shot.pixelColor((spot * shot.devicePixelRatio()).toPoint()).toRgb();
        // Each channel may differ by up to 59 from the expected colour, which allows for
        // antialiasing and shading.
        QVERIFY2(std::abs(forehead.red() - colour.red()) < 60 &&
                     std::abs(forehead.green() - colour.green()) < 60 &&
                     std::abs(forehead.blue() - colour.blue()) < 60,
                 qPrintable(forehead.name()));
        // A click on the face shows the verdict in one information box titled Supervisor.
        QTest::mouseClick(window, Qt::LeftButton);
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(sink.messages[0].caption), QStringLiteral("Supervisor"));
        QCOMPARE(QString::fromStdString(sink.messages[0].text), verdict);
        QCOMPARE(sink.messages[0].icon, MessageIcon::Information);
    }

    void displayModeDialog_data() {
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("sign"); // a mark of the chosen form in the value text
        // Display ids below 10 name a unit display and ids from 10 name a network display. Choice
        // 22 or 23 with button 1 sets mode 1 or 2, while button 2 cancels and keeps mode 0.
        QTest::newRow("polar form of I1") << 0 << 22 << 1 << "I1> Display-Mode:" << 1 << "@";
        QTest::newRow("magnitude of U(net)") << 10 << 23 << 1 << "U(net)> Display-Mode:" << 2 << "";
        QTest::newRow("cancel keeps the form")
            << 12 << 22 << 2 << "I(load)> Display-Mode:" << 0 << "j";
    }
    void displayModeDialog() {
        QFETCH(int, display);
        QFETCH(int, choice);
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(int, mode);
        QFETCH(QString, sign);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // A load of 100 A and 2000 ms of simulation give the displays a value to show in each
        // form.
        sim.loadPanel().editField(20, "100");
        sim.runUntil(2000);
        DisplayWnd* target = display < 10 ? wnd.unitDisplay(display) : wnd.networkDisplay(display);
        QString seen;
        bool secondAvailable = true;
        int checkedAtStart = 0;
        // The runner returns 0 for any dialog other than DisplayModeDlg, and such a dialog then
        // does nothing.
        wnd.setModalRunner([&](QDialog& dialog) {
            auto* modeDialog = qobject_cast<DisplayModeDlg*>(&dialog);
            if (modeDialog == nullptr) {
                return 0;
            }
            seen = dialog.windowTitle();
            checkedAtStart = modeDialog->choices()->checkedId();
            // A second dialog for the same display, made while the first is running, reports
            // itself unavailable; the test checks this after the click.
            DisplayModeDlg second(target->model().display(), &wnd);
            secondAvailable = second.available();
            modeDialog->choices()->button(choice)->setChecked(true);
            modeDialog->button(button);
            return dialog.result();
        });
        // A left click on a display opens its mode dialog. The dialog starts with choice 21
        // checked, matching mode 0.
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(seen, caption);
        QCOMPARE(checkedAtStart, 21);
        QVERIFY(!secondAvailable);
        clDisplay& model = target->model().display();
        QCOMPARE(model.GetMode(), mode);
        const QString value = QString::fromStdString(model.valueText());
        // An empty sign means a bare magnitude, so neither the j nor the @ mark may appear in the
        // value.
        if (sign.isEmpty()) {
            QVERIFY2(!value.contains('j') && !value.contains('@'), qPrintable(value));
        } else {
            QVERIFY2(value.contains(sign), qPrintable(value));
        }
        // The kind is free again once the dialog is gone.
        DisplayModeDlg after(model, &wnd);
        QVERIFY(after.available());
    }

    void transformerDialog_data() {
        QTest::addColumn<bool>("fromUnitB"); // a click on unit B's picture, else menu 501
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("button");
        QTest::addColumn<double>("unitA");
        QTest::addColumn<double>("unitB");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("result");
        const QString tooBig = QString::fromUtf8(GetString(1001, 2));
        const QString tooSmall = QString::fromUtf8(GetString(1000, 2));
        const QString notANumber = QString::fromUtf8(GetString(1010, 2));
        // The result column is what the dialog closed with: 1 for OK, 2 for Cancel, and 0 when an
        // error kept it open. Unit A keeps 1.0 unless the all-units mode is used.
        QTest::newRow("OK stores unit B's tap step")
            << true << 11 << "2.5" << 1 << 1.0 << 2.5 << QStringList{} << "2.50" << 1;
        QTest::newRow("OK in the all-units mode stores every unit")
            << false << 11 << "1.25" << 1 << 1.25 << 1.25 << QStringList{} << "1.25" << 1;
        QTest::newRow("Cancel stores nothing")
            << true << 11 << "2.5" << 2 << 1.0 << 1.0 << QStringList{} << "2.5" << 2;
        // 12 is above the limit: one too-big box, the value clamped to 10.00 and stored in unit B,
        // and the dialog stays open.
        QTest::newRow("above the limit: limited, stored, dialog stays open")
            << true << 11 << "12" << 1 << 1.0 << 10.0 << QStringList{tooBig} << "10.00" << 0;
        // "abc" reads as 0, which first gives a not-a-number box and then a too-small box. The
        // value is raised to the minimum 0.10 and stored.
        QTest::newRow("not a number: 0, then limited to the minimum")
            << true << 11 << "abc" << 1 << 1.0 << 0.1 << QStringList{notANumber, tooSmall} << "0.10"
            << 0;
        // The end positions: an empty field is none, and the sentinel is what the unit keeps.
        const double none = kTapUnlimited;
        const QString notATap = QString::fromUtf8(GetString(8003, 28));
        QTest::newRow("OK stores unit B's highest tap")
            << true << 16 << "3" << 1 << none << 3.0 << QStringList{} << "3" << 1;
        // A blank lowest tap stores -kTapUnlimited and shows as empty. The highest tap uses the
        // positive sentinel.
        QTest::newRow("an empty lowest tap is none")
            << true << 15 << "  " << 1 << -none << -none << QStringList{} << "" << 1;
        // A non-whole tap or one out of range gives string 8003 of table 28, leaves both units as
        // they were and keeps the text typed.
        QTest::newRow("a lowest tap between two taps keeps the dialog open")
            << true << 15 << "2.5" << 1 << -none << -none << QStringList{notATap} << "2.5" << 0;
        QTest::newRow("a highest tap beyond the range keeps the dialog open")
            << true << 16 << "-20000" << 1 << none << none << QStringList{notATap} << "-20000" << 0;
        QTest::newRow("OK in the all-units mode sets every lowest tap")
            << false << 15 << "-4" << 1 << -4.0 << -4.0 << QStringList{} << "-4" << 1;
    }
    void transformerDialog() {
        QFETCH(bool, fromUnitB);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(int, button);
        QFETCH(double, unitA);
        QFETCH(double, unitB);
        QFETCH(QStringList, messages);
        QFETCH(QString, shown);
        QFETCH(int, result);
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QString caption;
        QString fieldAfter;
        int closedWith = -1;
        wnd.setModalRunner([&](QDialog& dialog) {
            auto* trafo = qobject_cast<TrafoDlg*>(&dialog);
            if (trafo == nullptr) {
                return 0;
            }
            caption = dialog.windowTitle();
            // The runner types, presses the button once and records the field and result at once.
            // When validation keeps the dialog open, the result stays 0 and the runner returns it.
            trafo->field(static_cast<std::uint32_t>(field))->setText(typed);
            trafo->button(button);
            fieldAfter = trafo->field(static_cast<std::uint32_t>(field))->text();
            closedWith = dialog.result();
            return dialog.result();
        });
        if (fromUnitB) {
            // A click on unit B's picture opens the dialog for B alone, while command 501 opens it
            // for all transformers at once.
            QTest::mouseClick(wnd.trafoWnd(1), Qt::LeftButton);
            QCOMPARE(caption, QStringLiteral("B:> Transformer Parameters:"));
        } else {
            wnd.command(501);
            QCOMPARE(caption, QStringLiteral("All Transformers:> Transformer Parameters:"));
        }
        QCOMPARE(closedWith, result);
        QCOMPARE(fieldAfter, shown);
        double value = 0;
        // The field id doubles as the transformer variable id, so the stored value of each unit is
        // read back by the same number.
        sim.mainWindow().trafoWindow(0)->trafo().GetVar(static_cast<std::uint32_t>(field), value);
        QCOMPARE(value, unitA);
        sim.mainWindow().trafoWindow(1)->trafo().GetVar(static_cast<std::uint32_t>(field), value);
        QCOMPARE(value, unitB);
        QStringList texts;
        for (const std::string& text : sink.texts()) {
            texts << QString::fromStdString(text);
        }
        QCOMPARE(texts.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            // The limit texts name the variable in place of their placeholder.
            const QString before = messages[i].section(QStringLiteral("%s"), 0, 0);
            const QString after = messages[i].section(QStringLiteral("%s"), 1);
            QVERIFY2(texts[i].startsWith(before) && texts[i].endsWith(after), qPrintable(texts[i]));
        }
    }

    // The end-position fields carry their labels and their "none" in the language of the
    // moment, and show what the unit keeps: empty for none.
    void transformerDialogEndPositionFields_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("none");
        QTest::newRow("German") << 0 << "Niedrigste Stufe:"
                                << "Höchste Stufe:"
                                << "unbegrenzt";
        QTest::newRow("English") << 1 << "Lowest tap:"
                                 << "Highest tap:"
                                 << "unlimited";
        QTest::newRow("Spanish") << 2 << "Toma mínima:"
                                 << "Toma máxima:"
                                 << "sin límite";
    }
    void transformerDialogEndPositionFields() {
        QFETCH(int, language);
        QFETCH(QString, lowest);
        QFETCH(QString, highest);
        QFETCH(QString, none);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // Unit B gets no lowest limit and a highest of 12. The 0 return confirms the limits were
        // accepted before the dialog reads them.
        QCOMPARE(sim.mainWindow().trafoWindow(1)->trafo().SetTapLimits(-kTapUnlimited, 12), 0);
        QStringList labels;
        // lowestText starts as "?" so that the later check for an empty string proves the runner
        // really read field 15.
        QString lowestText = QStringLiteral("?");
        QString highestText;
        QString placeholder;
        bool fits = true;
        wnd.setModalRunner([&](QDialog& dialog) {
            auto* trafo = qobject_cast<TrafoDlg*>(&dialog);
            if (trafo == nullptr) {
                return 0;
            }
            // Every label text is collected, but only the two end-position labels are measured.
            // The +1 allows the text to exceed the label by one pixel of rounding.
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                labels << label->text();
                if (label->text() != lowest && label->text() != highest) {
                    continue;
                }
                // Each of the two labels shows whole and stops before its field.
                fits = fits &&
                       label->fontMetrics().horizontalAdvance(label->text()) <= label->width() + 1;
                fits = fits && label->geometry().right() < trafo->field(15)->geometry().left();
            }
            lowestText = trafo->field(15)->text();
            highestText = trafo->field(16)->text();
            placeholder = trafo->field(15)->placeholderText();
            // Returning 0 closes the dialog without pressing any button, so nothing is stored.
            return 0;
        });
        QTest::mouseClick(wnd.trafoWnd(1), Qt::LeftButton);
        QVERIFY(labels.contains(lowest));
        QVERIFY(labels.contains(highest));
        QVERIFY(fits);
        QCOMPARE(lowestText, QString());
        QCOMPARE(highestText, QStringLiteral("12"));
        QCOMPARE(placeholder, none);
    }

    void ratedPowerQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<double>("regulatorB");
        // The sink's answer stands for the user's reply to the question box. The -1 row means the
        // regulator is expected to keep its value and is replaced below by the value read before.
        QTest::newRow("Yes passes it to the regulator")
            << static_cast<int>(MessageAnswer::Yes) << 630000.0;
        QTest::newRow("No leaves the regulator") << static_cast<int>(MessageAnswer::No) << -1.0;
    }
    void ratedPowerQuestion() {
        QFETCH(int, answer);
        QFETCH(double, regulatorB);
        test::RecordingSink sink;
        sink.answer = static_cast<MessageAnswer>(answer);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        double before = 0;
        sim.mainWindow().vantorWindow(1)->vantor().GetVar(kVarRegPNenn, before);
        if (regulatorB < 0) {
            regulatorB = before;
        }
        wnd.setModalRunner([](QDialog& dialog) {
            if (auto* trafo = qobject_cast<TrafoDlg*>(&dialog)) {
                // Typing 630 into field 12 stores 630000 in the transformer whichever the answer,
                // and raises exactly one Yes/No box naming unit B.
                trafo->field(12)->setText(QStringLiteral("630"));
                trafo->button(1);
            }
            return dialog.result();
        });
        QTest::mouseClick(wnd.trafoWnd(1), Qt::LeftButton);
        double stored = 0;
        sim.mainWindow().trafoWindow(1)->trafo().GetVar(kVarTrafoNennleistung, stored);
        QCOMPARE(stored, 630000.0);
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(sink.messages[0].buttons, MessageButtons::YesNo);
        QVERIFY(QString::fromStdString(sink.messages[0].text).contains(QStringLiteral("B:")));
        double regulator = 0;
        sim.mainWindow().vantorWindow(1)->vantor().GetVar(kVarRegPNenn, regulator);
        QCOMPARE(regulator, regulatorB);
        // Unit A's regulator is never touched; only the regulator of the edited unit is offered
        // the new value.
        sim.mainWindow().vantorWindow(0)->vantor().GetVar(kVarRegPNenn, regulator);
        QCOMPARE(regulator, before);
    }

    void openAndSaveThroughTheFileDialog() {
        test::TempDir dir;
        const QString path = QString::fromStdString(dir.file("five.cfg"));
        QString chosen = path;
        bool saving = false;
        {
            Simulation sim(5);
            MainWnd wnd(sim, nullptr);
            sim.mainWindow().trafoWindow(4)->trafo().SetVar(kVarStufensprung, 2.5);
            QStringList filters;
            QString proposed;
            QString suffix;
            // The chooser stands in for the file dialog. It records the dialog's setup and returns
            // chosen, where an empty string acts as a cancel.
            wnd.setFileChooser([&](QFileDialog& dialog) {
                filters = dialog.nameFilters();
                proposed = dialog.selectedFiles().value(0);
                suffix = dialog.defaultSuffix();
                saving = dialog.acceptMode() == QFileDialog::AcceptSave;
                return chosen;
            });
            // Command 302 saves: the dialog is in save mode, proposes noname.cfg with the cfg
            // suffix and two filters, and the file exists afterwards.
            wnd.command(302);
            QVERIFY(saving);
            QVERIFY2(proposed.endsWith(QStringLiteral("/noname.cfg")), qPrintable(proposed));
            QCOMPARE(suffix, QStringLiteral("cfg"));
            QCOMPARE(filters, (QStringList{QStringLiteral("Kelvra - configuration files (*.cfg)"),
                                           QStringLiteral("all files (*)")}));
            QVERIFY(QFileInfo::exists(path));
        }

        // A cancelled dialog changes nothing (one simulation lives at a time).
        Simulation other(3);
        MainWnd second(other, nullptr);
        second.setFileChooser([&](QFileDialog& dialog) {
            saving = dialog.acceptMode() == QFileDialog::AcceptSave;
            return chosen;
        });
        // An empty choice cancels command 301, and the unit count stays at 3. saving being false
        // shows that the dialog was in open mode.
        chosen.clear();
        second.command(301);
        QVERIFY(!saving);
        QCOMPARE(other.mainWindow().unitCount(), 3);

        chosen = path;
        // Loading the file brings the count to 5. Unit index 4 sits at 22 + 50 × 4 = 222, the
        // height is 190 + 50 × 2 = 290, and the tap step of 2.5 comes back.
        second.command(301);
        QCOMPARE(other.mainWindow().unitCount(), 5);
        QVERIFY(second.trafoWnd(4) != nullptr);
        QCOMPARE(second.trafoWnd(4)->geometry(), dluRect(60, 22 + 200, 50, 43));
        QCOMPARE(second.surface()->contentSize().height(), dluY(290));
        double step = 0;
        other.mainWindow().trafoWindow(4)->trafo().GetVar(kVarStufensprung, step);
        QCOMPARE(step, 2.5);
    }

    void helpMenuOpensTheIndex_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("helpSystem");
        QTest::addColumn<QString>("page");
        // Help system 0 uses the built-in help window and 1 the browser opener. The Spanish row
        // expects the uk pages.
        QTest::newRow("German, help window") << 0 << 0 << "HTMLHelp/de/index.htm";
        QTest::newRow("Spanish, help window") << 2 << 0 << "HTMLHelp/uk/index.htm";
        QTest::newRow("German, browser") << 0 << 1 << "HTMLHelp/de/index.htm";
        QTest::newRow("English, browser") << 1 << 1 << "HTMLHelp/uk/index.htm";
    }
    void helpMenuOpensTheIndex() {
        QFETCH(int, language);
        QFETCH(int, helpSystem);
        QFETCH(QString, page);
        // Without the environment variable naming the program folder, the help pages cannot be
        // found, so the test is skipped.
        const QByteArray programDir = qgetenv("KELVRA_PROGRAM_DIR");
        if (programDir.isEmpty()) {
            QSKIP("KELVRA_PROGRAM_DIR names the program folder with HTMLHelp (ctest sets it)");
        }
        SetProgramDir(programDir.toStdString());
        LanguageIndex = language;
        Inits().SetVar(kVarHelpSystem, helpSystem);
        QUrl opened;
        // The opener only records the URL and reports success, so no real browser starts.
        SetBrowserOpener([&opened](const QUrl& url) {
            opened = url;
            return true;
        });
        {
            Simulation sim(3);
            MainWnd wnd(sim, nullptr);
            wnd.command(901);
            const QString file = QString::fromUtf8(programDir) + '/' + page;
            if (helpSystem == 0) {
                HelpWnd* help = CurrentHelpWnd();
                QVERIFY(help != nullptr);
                QVERIFY(help->isVisible());
                QCOMPARE(help->browser()->source().toLocalFile(), file);
                QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Kelvra")));
                // With the built-in window, the browser opener must not have been called.
                QVERIFY(opened.isEmpty());
            } else {
                QCOMPARE(opened.toString(), QStringLiteral("file://") + file);
                QVERIFY(QFileInfo::exists(file));
            }
        }
        // Clearing the opener keeps the recording lambda, which holds a reference to a local, out
        // of later tests.
        SetBrowserOpener(nullptr);
        QVERIFY(CurrentHelpWnd() == nullptr); // it went with its owner
    }

    // One session as a trainer runs it: load through the fields and the scroll bars, a manual
    // raise, units added and removed, the language and the nominal voltage through their
    // dialogs; each step checked where the user sees it.
    void scriptedRun() {
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        NetPanelWnd* load = wnd.loadPanel();
        // The load current is read from network display 12.
        auto loadCurrent = [&] { return wnd.networkDisplay(12)->model().display().value(); };

        FocusLineEdit* iw = load->field(20);
        iw->setText(QStringLiteral("300"));
        emit iw->left();
        // 1600 ms lets the current settle near its target; within 15 A of 300 is a 5 % tolerance.
        sim.runUntil(sim.kernel().now() + 1600);
        QVERIFY2(std::abs(loadCurrent().real() - 300) < 15,
                 qPrintable(QString::number(loadCurrent().real())));

        QScrollBar* ibBar = load->scrollBar(27);
        ibBar->triggerAction(QAbstractSlider::SliderPageStepSub); // page up: +10 A
        QCOMPARE(load->field(21)->text(), QStringLiteral("10"));
        QScrollBar* iwBar = load->scrollBar(26);
        // Holding the slider down while moving it mimics dragging the thumb, and the field follows
        // when the slider is released.
        iwBar->setSliderDown(true);
        iwBar->setSliderPosition(500); // thumb tracking: the middle of 0 ... 1000 A
        iwBar->setSliderDown(false);
        QCOMPARE(iw->text(), QStringLiteral("500"));
        sim.runUntil(sim.kernel().now() + 1600);
        QVERIFY(std::abs(loadCurrent().real() - 500) < 25);
        // The imaginary part tracks Ib, set to 10 A by the page step above, with 3 A of slack.
        QVERIFY(std::abs(loadCurrent().imag() - 10) < 3);

        // Manual raise of unit B through its panel menu and the manual dialog.
        QMenu* menu = wnd.vantorWnd(1)->panel()->buildMenu(&wnd);
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == 203) {
                action->trigger();
            }
        }
        ManualDlg* manual = wnd.vantorWnd(1)->manualDialog();
        QVERIFY(manual != nullptr);
        const int tapBefore = sim.mainWindow().trafoWindow(1)->trafo().tapPosition();
        QTest::mouseClick(manual->raiseButton(), Qt::LeftButton);
        // Here the manual command is not drained explicitly; running the simulation 1700 ms lets
        // the kernel deliver it and move the tap by one.
        sim.runUntil(sim.kernel().now() + 1700);
        QCOMPARE(sim.mainWindow().trafoWindow(1)->trafo().tapPosition(), tapBefore + 1);

        wnd.command(702);
        QCOMPARE(sim.mainWindow().unitCount(), 4);
        QVERIFY(!wnd.vantorWnd(3)->isHidden());
        // Two removals from four units leave two, so index 2 no longer has a window.
        wnd.command(703);
        wnd.command(703);
        QCOMPARE(sim.mainWindow().unitCount(), 2);
        QVERIFY(wnd.trafoWnd(2) == nullptr);

        wnd.setModalRunner([](QDialog& dialog) {
            if (auto* language = qobject_cast<LanguageDlg*>(&dialog)) {
                // Choice 33 gives LanguageIndex 2, and the checks that follow read the Spanish
                // strings of tables 6 and 7.
                language->choices()->button(33)->setChecked(true);
                language->button(1);
            } else if (auto* nominal = qobject_cast<NominalVoltageDlg*>(&dialog)) {
                nominal->combo()->setCurrentIndex(6); // 110 kV
                nominal->button(1);
            }
            return dialog.result();
        });
        wnd.command(801);
        QCOMPARE(LanguageIndex, 2);
        QCOMPARE(wnd.menuBar()->actions().first()->text(), QStringLiteral("&Fichero"));
        QCOMPARE(load->label(0)->text(), QString::fromUtf8(GetString(3044, 6)));
        QCOMPARE(QString::fromStdString(wnd.networkDisplay(10)->model().display().captionText()),
                 QStringLiteral("U (red) [V]:"));
        QVERIFY(QString::fromStdString(sim.mainWindow().trafoWindow(0)->tapText())
                    .startsWith(QStringLiteral("Pos. Conm.:")));
        // The open manual dialog keeps its old caption until it repaints, and only then shows the
        // new language.
        QCOMPARE(manual->windowTitle(), QStringLiteral("B:> Manu:"));
        QVERIFY(QTest::qWaitForWindowExposed(manual));
        manual->repaint(); // the caption follows the language when the dialog paints
        QCOMPARE(manual->windowTitle(), QStringLiteral("B:> Manual:"));
        QMenu* spanishMenu = wnd.vantorWnd(0)->panel()->buildMenu(&wnd);
        QCOMPARE(spanishMenu->actions().first()->text(), QStringLiteral("Configuratión..."));
        {
            // A freshly built transformer dialog for unit 0 must carry the tap-step label and a
            // title from the new string table.
            TrafoDlg dialog(0, &wnd);
            const QString tapStep = QString::fromUtf8(GetString(3034, 6));
            bool found = false;
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                found = found || label->text() == tapStep;
            }
            QVERIFY(found);
            QCOMPARE(dialog.windowTitle(),
                     QString::fromStdString("A:> " + std::string(GetString(4003, 7))));
        }

        wnd.command(701);
        QCOMPARE(Globals().nominalVoltage(), 110000.0);
        // After the nominal voltage changes to 110 kV, the network voltage must settle within 5 %,
        // which is 5500 V.
        sim.runUntil(sim.kernel().now() + 1600);
        const double unetz = std::abs(wnd.networkDisplay(10)->model().display().value().real());
        QVERIFY2(std::abs(unetz - 110000) < 5500, qPrintable(QString::number(unetz)));
        // The whole session must not have raised a single box.
        QVERIFY(sink.messages.empty());
    }

    // The program's main fails the running test on a box that no sink of the test caught: the
    // expected failure is that one, and without it the check after it would pass unexpectedly.
    void unexpectedBoxFailsTheTest() {
        QEXPECT_FAIL("", "the box below is shown on purpose", Continue);
        // No recording sink exists in this test, so the box goes to the program's handler and
        // fails the test on purpose.
        showInternalError("Kelvra", "Nobody expects this box");
        QVERIFY2(true, "no failure came from the box");
    }
};

// The moc include after this line supplies the meta-object code that the Q_OBJECT class declared
// in this file needs for its slots.
KELVRA_QTEST_MAIN(ViewsTest)
#include "test_views.moc"
