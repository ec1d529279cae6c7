// SPDX-License-Identifier: MIT
// The desktop as a keyboard user and a screen reader meet it, the supervisor that stays, the
// manual dialogs that name their units and cover no figures, and the single-instance lock.
#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/displaywnd_view.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/manualdlg_view.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/regulator/vantorwnd_view.h"
#include "kelvra/shell/aboutdlg_view.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/displaymodedlg_view.h"
#include "kelvra/shell/instance_lock_view.h"
#include "kelvra/shell/languagedlg_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/netpanelwnd_view.h"
#include "kelvra/shell/scrollsurface_view.h"
#include "kelvra/shell/trafodlg_view.h"
#include "kelvra/supervisor/supervisorwnd_view.h"
#include "kelvra/trafo/trafownd_view.h"
#include "platform/qt/window_placement_view.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace kelvra;

namespace {

// Every figure a manual dialog must leave uncovered, on the screen.
QList<QRect> figures(MainWnd& wnd, int units) {
    // Each rectangle is a widget's origin mapped to global coordinates together with its size, so
    // the rectangles can be compared with dialog frames, which are also global.
    QList<QRect> rects;
    const auto global = [](const QWidget* w) {
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    for (int i = 0; i < units; ++i) {
        rects << global(wnd.vantorWnd(i)) << global(wnd.trafoWnd(i)) << global(wnd.unitDisplay(i));
    }
    for (int id : {10, 11, 12}) {
        rects << global(wnd.networkDisplay(id));
    }
    rects << global(wnd.loadPanel()) << global(wnd.linePanel()) << global(wnd.menuBar());
    return rects;
}

// Null when no popup is open or when the popup is not a menu.
QMenu* activeMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    // The dialog base units are set from the dialog font once, before any test builds a window.
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    // Each test starts in English (index 1; 0 is German, 2 Spanish), which is why tests that set
    // no language expect texts like "Raise tap".
    void init() { LanguageIndex = 1; }
    // A menu left open by a failed test would otherwise take the next test's keys. The global
    // settings are reset so that language and similar changes do not leak into the next test.
    void cleanup() {
        if (QMenu* menu = activeMenu()) {
            menu->close();
        }
        ResetGlobalSettings();
    }

    // --- The supervisor stays ------------------------------------------------------------

    void supervisorRefusesTheWindowManagersClose() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        wnd.placeSupervisor();
        SuperVisorWnd* face = wnd.supervisorWnd();
        face->show();
        QVERIFY(QTest::qWaitForWindowExposed(face));
        // What the close button and Alt+F4 deliver: a close request to the platform window.
        QCloseEvent request;
        // Sent to the platform window rather than to the widget, which is where the window system
        // delivers a close request.
        QCoreApplication::sendEvent(face->windowHandle(), &request);
        QVERIFY(face->isVisible());
        // The event left unaccepted is how the window refuses.
        QVERIFY(!request.isAccepted());
        // Asked by the program itself, as when the session ends, the window does close.
        QVERIFY(face->close());
        QVERIFY(!face->isVisible());
    }

    // --- The manual dialog ---------------------------------------------------------------

    void freePlaceNear_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 800, 600);
        QTest::newRow("the wanted place is free")
            << screen << QSize(90, 70) << QPoint(300, 100) << QList<QRect>{QRect(0, 0, 100, 100)}
            << QPoint(300, 100);
        // The figure spans x 280 to 340, so the dialog goes right of it at 340 + gap 4 = 344, a
        // shift of 44.
        QTest::newRow("beside the figure in the way")
            << screen << QSize(90, 70) << QPoint(300, 100) << QList<QRect>{QRect(280, 80, 60, 200)}
            << QPoint(280 + 60 + 4, 100);
        // The figure spans x 350 to 410: left of it is 350 - 4 - 90 = 256, a shift of 44, against
        // 414 on the right, a shift of 114; the left side wins.
        QTest::newRow("the other side when that is nearer")
            << screen << QSize(90, 70) << QPoint(300, 100) << QList<QRect>{QRect(350, 80, 60, 200)}
            << QPoint(350 - 4 - 90, 100);
        // The figure ends at y 110, so below it is 114, a shift of only 14.
        QTest::newRow("below when that is nearer")
            << screen << QSize(90, 70) << QPoint(300, 100) << QList<QRect>{QRect(200, 50, 300, 60)}
            << QPoint(300, 110 + 4);
        // 780 + 90 passes the screen's right edge at 800, so x is pulled back to 800 - 90 = 710.
        QTest::newRow("wanted beyond the screen's edge")
            << screen << QSize(90, 70) << QPoint(780, 100) << QList<QRect>{} << QPoint(710, 100);
        // Pulled back to x 710, the dialog still lies in the figure (x 650 to 800, y 0 to 150), so
        // it moves below, to 150 + 4 = 154.
        QTest::newRow("beyond the edge and blocked there")
            << screen << QSize(90, 70) << QPoint(780, 100) << QList<QRect>{QRect(650, 0, 150, 150)}
            << QPoint(710, 154);
        // The figure fills the whole 200-pixel screen, so the dialog is only kept on the screen: x
        // becomes 200 - 90 = 110 and y stays 50.
        QTest::newRow("no free place at all: on the screen all the same")
            << QRect(0, 0, 200, 200) << QSize(90, 70) << QPoint(300, 50)
            << QList<QRect>{QRect(0, 0, 200, 200)} << QPoint(110, 50);
    }
    void freePlaceNear() {
        QFETCH(QRect, screen);
        QFETCH(QSize, size);
        QFETCH(QPoint, wanted);
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QPoint, expected);
        // 4 is the gap kept between the dialog and each rectangle.
        QCOMPARE(FreePlaceNear(screen, size, wanted, keepClear, 4), expected);
    }

    void manualDialogsNameTheirUnitsAndCoverNoFigures_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("raiseTip");
        QTest::newRow("German") << 0 << "B:> Hand:"
                                << "Stufe höher";
        QTest::newRow("English") << 1 << "B:> Manu:"
                                 << "Raise tap";
    }
    void manualDialogsNameTheirUnitsAndCoverNoFigures() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, raiseTip);
        LanguageIndex = language;
        constexpr int kUnits = 3;
        Simulation sim(kUnits);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        wnd.placeSupervisor();
        wnd.supervisorWnd()->show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        // The figures are taken before any dialog opens, so the dialogs cannot shift them.
        const QList<QRect> keepClear = figures(wnd, kUnits);
        // The available geometry leaves out taskbars and docks, so "on the screen" means fully
        // usable.
        const QRect screen = wnd.screen()->availableGeometry();
        QList<QRect> dialogs;
        const char* const letters[] = {"A:", "B:", "C:"};
        for (int i = 0; i < kUnits; ++i) {
            // 203 is the same command that the menu's "Manual..." entry carries, here sent
            // straight to the unit's regulator model.
            sim.mainWindow().vantorWindow(i)->command(203);
            ManualDlg* dialog = wnd.vantorWnd(i)->manualDialog();
            QVERIFY(dialog != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // The caption is cut on a 90-pixel dialog: the unit's label stands inside it.
            QLabel* label = dialog->unitLabel();
            QCOMPARE(label->text(), QString::fromLatin1(letters[i]));
            QVERIFY(label->isVisible());
            QVERIFY(dialog->rect().contains(label->geometry()));
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
            for (QWidget* control : std::initializer_list<QWidget*>{
                     dialog->raiseButton(), dialog->lowerButton(), dialog->autoButton()}) {
                QVERIFY(!label->geometry().intersects(control->geometry()));
            }
            // The frame includes the window decoration, so the title bar must stay clear too.
            const QRect frame = dialog->frameGeometry();
            QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("off the screen")));
            for (const QRect& figure : keepClear) {
                QVERIFY2(!frame.intersects(figure),
                         qPrintable(QStringLiteral("unit %1's dialog covers a figure").arg(i)));
            }
            // Each dialog must also clear the dialogs opened before it and the supervisor.
            for (const QRect& other : dialogs) {
                QVERIFY(!frame.intersects(other));
            }
            QVERIFY(!frame.intersects(wnd.supervisorWnd()->frameGeometry()));
            dialogs << frame;
        }
        // The texts are checked on the second unit, "B:", whose caption comes from the data row.
        ManualDlg* second = wnd.vantorWnd(1)->manualDialog();
        QCOMPARE(second->windowTitle(), caption);
        QCOMPARE(second->accessibleName(), caption);
        QCOMPARE(second->raiseButton()->toolTip(), raiseTip);
        QCOMPARE(second->raiseButton()->accessibleName(), raiseTip);
        QCOMPARE(second->lowerButton()->toolTip(),
                 QString::fromUtf8(language == 0 ? "Stufe tiefer" : "Lower tap"));
    }

    // The dialog's own texts follow a change of language while it stays open.
    void manualDialogRelabelsWithTheLanguage() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // The main window is not shown here; the dialog is exposed on its own.
        sim.mainWindow().vantorWindow(0)->command(203);
        ManualDlg* dialog = wnd.vantorWnd(0)->manualDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->raiseButton()->toolTip(), QStringLiteral("Raise tap"));
        LanguageIndex = 0;
        // The texts are expected to be relabelled when the dialog is painted, so it is repainted
        // after the switch to German.
        dialog->repaint();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("A:> Hand:"));
        QCOMPARE(dialog->raiseButton()->accessibleName(), QString::fromUtf8("Stufe höher"));
        QCOMPARE(dialog->lowerButton()->toolTip(), QStringLiteral("Stufe tiefer"));
    }

    // --- The keyboard --------------------------------------------------------------------

    void keysOpenThePanelMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("context-menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("space bar") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void keysOpenThePanelMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        VantorWnd* regulator = wnd.vantorWnd(1);
        regulator->setFocus();
        QVERIFY(regulator->hasFocus());
        QTest::keyClick(regulator, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = activeMenu();
        QVERIFY(menu != nullptr);
        // The first entry is highlighted, so a following Enter takes it.
        QCOMPARE(menu->activeAction(), menu->actions().constFirst());
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Setup..."));
        menu->close();
        // Keys that are no click leave the menu shut.
        QTest::keyClick(regulator, Qt::Key_F10);
        QTest::keyClick(regulator, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(activeMenu() == nullptr);
    }

    // Manual operation from first key to last: menu, raise, back to automatic mode.
    void manualOperationByKeyboard() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        VantorWindowModel& model = *sim.mainWindow().vantorWindow(1);
        VantorWnd* regulator = wnd.vantorWnd(1);
        regulator->setFocus();
        QTest::keyClick(regulator, Qt::Key_Menu);
        QMenu* menu = activeMenu();
        QVERIFY(menu != nullptr);
        QTest::keyClick(menu, Qt::Key_Down); // "Transformers..."
        QTest::keyClick(menu, Qt::Key_Down); // past the separator to "Manual..."
        QCOMPARE(menu->activeAction()->data().toInt(), 203);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(model.manualDialogOpen());
        ManualDlg* dialog = regulator->manualDialog();
        QVERIFY(dialog != nullptr);
        // Activation goes through the window system and arrives later, so this waits for it with
        // QTRY.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
        QCOMPARE(QApplication::focusWidget(), dialog->raiseButton());
        QTest::keyClick(dialog->raiseButton(), Qt::Key_Space);
        // The click only posts a command to the kernel; draining delivers it and starts the
        // command timer.
        QVERIFY(sim.kernel().hasPosted());
        sim.kernel().drainPosted();
        QVERIFY(model.commandTimerRunning());
        // The simulation runs until 3000 so that the timer can move the tap one step, from 0 to 1.
        sim.runUntil(3000);
        QCOMPARE(sim.mainWindow().trafoWindow(1)->trafo().tapPosition(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // "Auto", the default
        sim.kernel().drainPosted();
        QVERIFY(!model.manualDialogOpen());
        // Focus returns to the regulator only after the dialog has closed, which is also
        // asynchronous.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(regulator));
    }

    void keysOpenTheUnitDialogs_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("caption");
        for (const auto& [window, caption] :
             {std::pair<const char*, const char*>{"transformer", "B:> Transformer Parameters:"},
              std::pair<const char*, const char*>{"display", "I2> Display-Mode:"}}) {
            QTest::addRow("%s, context-menu key", window)
                << window << int(Qt::Key_Menu) << int(Qt::NoModifier) << caption;
            QTest::addRow("%s, Shift+F10", window)
                << window << int(Qt::Key_F10) << int(Qt::ShiftModifier) << caption;
            // Keypad Enter is Key_Enter with KeypadModifier, unlike Return in the menu test.
            QTest::addRow("%s, Enter", window)
                << window << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << caption;
        }
    }
    void keysOpenTheUnitDialogs() {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, caption);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QStringList opened;
        // The runner stands in for running each dialog modally: it records the title and returns 2
        // at once, so no dialog waits for a user.
        wnd.setModalRunner([&opened](QDialog& dialog) {
            opened << dialog.windowTitle();
            return 2;
        });
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        QWidget* target = window == QLatin1String("transformer")
                              ? static_cast<QWidget*>(wnd.trafoWnd(1))
                              : static_cast<QWidget*>(wnd.unitDisplay(1));
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one dialog with this caption, so one key press opens one dialog.
        QCOMPARE(opened, QStringList{caption});
    }

    // Tab walks the rows as they are read, and the surface scrolls the focused window into view.
    void tabWalksTheUnitsRowByRow() {
        Simulation sim(5);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowActive(&wnd));
        // Command 702 takes the walk from five units to six, giving 6 × 3 = 18 widgets to tab
        // through.
        wnd.command(702); // a unit added later joins the walk at its row
        // Starting at the top means the later rows must be scrolled into view as focus reaches
        // them.
        wnd.surface()->verticalScrollBar()->setValue(0);
        wnd.vantorWnd(0)->setFocus();
        QList<QWidget*> expected;
        for (int i = 0; i < 6; ++i) {
            expected << wnd.vantorWnd(i) << wnd.trafoWnd(i) << wnd.unitDisplay(i);
        }
        QCOMPARE(QApplication::focusWidget(), expected.constFirst());
        const QWidget* viewport = wnd.surface()->viewport();
        for (qsizetype k = 1; k < expected.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[k]);
            const QRect shown(expected[k]->mapTo(viewport, QPoint(0, 0)), expected[k]->size());
            QVERIFY2(viewport->rect().contains(shown),
                     qPrintable(QStringLiteral("step %1 is out of view").arg(k)));
        }
        // A scroll position above zero proves that the surface really scrolled, rather than all
        // rows fitting at once.
        QVERIFY(wnd.surface()->verticalScrollBar()->value() > 0);
    }

    void unitWindowsHaveNames_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("regulator");
        QTest::addColumn<QString>("transformer");
        QTest::addColumn<QString>("display");
        QTest::newRow("German") << 0 << "Regler I:"
                                << "Trafo I:"
                                << "I8 [A]:";
        QTest::newRow("English") << 1 << "Regulator I:"
                                 << "Transformer I:"
                                 << "I8 [A]:";
        QTest::newRow("Spanish") << 2 << "Regulador I:"
                                 << "Transformador I:"
                                 << "I8 [A]:";
    }
    void unitWindowsHaveNames() {
        QFETCH(int, language);
        QFETCH(QString, regulator);
        QFETCH(QString, transformer);
        QFETCH(QString, display);
        LanguageIndex = language;
        Simulation sim(8);
        MainWnd wnd(sim, nullptr);
        // The eighth unit is labelled "I:": there is no "H:".
        QCOMPARE(wnd.vantorWnd(7)->accessibleName(), regulator);
        QCOMPARE(wnd.trafoWnd(7)->accessibleName(), transformer);
        QCOMPARE(wnd.unitDisplay(7)->accessibleName(), display);
        const std::initializer_list<QWidget*> units{wnd.vantorWnd(7), wnd.trafoWnd(7),
                                                    wnd.unitDisplay(7)};
        for (QWidget* w : units) {
            QVERIFY(!w->accessibleDescription().isEmpty());
            // Strong focus makes the unit windows reachable by both Tab and click.
            QCOMPARE(w->focusPolicy(), Qt::StrongFocus);
        }
        // Painted after a change of language, they speak the new one.
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        // The last unit is brought into the viewport so that repaint really paints it.
        wnd.surface()->ensureVisible(wnd.unitDisplay(7));
        // Moves to the next language cyclically: 0 to 1, 1 to 2, 2 to 0.
        LanguageIndex = (language + 1) % 3;
        for (QWidget* w : units) {
            w->repaint();
        }
        // The expected descriptions are looked up after the switch, so they belong to the new
        // language.
        QCOMPARE(wnd.vantorWnd(7)->accessibleDescription(), QString::fromUtf8(GetString(8009, 12)));
        QCOMPARE(wnd.trafoWnd(7)->accessibleDescription(), QString::fromUtf8(GetString(8010, 12)));
        QCOMPARE(wnd.unitDisplay(7)->accessibleDescription(),
                 QString::fromUtf8(GetString(8010, 12)));
        QVERIFY(wnd.vantorWnd(7)->accessibleName() != regulator);
    }

    void pictureButtonsHaveNamesAndTips_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::newRow("OK") << 1 << "OK (Eingabetaste)"
                            << "OK (Enter)"
                            << "Aceptar (Intro)";
        QTest::newRow("Cancel") << 2 << "Abbrechen (Esc)"
                                << "Cancel (Esc)"
                                << "Cancelar (Esc)";
        QTest::newRow("Help") << 3 << "Hilfe (F1)"
                              << "Help (F1)"
                              << "Ayuda (F1)";
        QTest::newRow("current-influence pages")
            << 4 << "Parameter des Stromeinflusses"
            << "Current-influence parameters"
            << QString::fromUtf8("Parámetros del efecto corriente");
        QTest::newRow("parallel-program pages")
            << 5 << "Parameter des Parallel-Programms"
            << "Parallel-program parameters" << QString::fromUtf8("Parámetros del prog. paralelo");
        QTest::newRow("raise") << 201 << QString::fromUtf8("Stufe höher") << "Raise tap"
                               << "Subir toma";
        QTest::newRow("lower") << 202 << "Stufe tiefer"
                               << "Lower tap"
                               << "Bajar toma";
    }
    void pictureButtonsHaveNamesAndTips() {
        QFETCH(int, id);
        QFETCH(QString, german);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        const QString expected[] = {german, english, spanish};
        QWidget parent;
        LanguageIndex = 0;
        // The button is built in German, which names it straight away.
        BitButton button(id, &parent);
        QCOMPARE(button.toolTip(), expected[0]);
        QCOMPARE(button.accessibleName(), expected[0]);
        for (int language : {1, 2}) {
            LanguageIndex = language;
            // A tool-tip event is what makes the button show its tip; the test expects the button
            // to relabel itself at that moment in the current language.
            QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button.mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(&button, &tip);
            QCOMPARE(button.toolTip(), expected[language]);
            QCOMPARE(button.accessibleName(), expected[language]);
        }
    }

    // Every picture button of every dialog carries a name.
    void dialogButtonsAreNamed() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QStringList unnamed;
        int seen = 0;
        // Instead of showing each dialog, the runner walks its picture buttons and notes dialog
        // title and button id for any that lack a name or tip.
        wnd.setModalRunner([&](QDialog& dialog) {
            for (const BitButton* b : dialog.findChildren<BitButton*>()) {
                ++seen;
                if (b->accessibleName().isEmpty() || b->toolTip().isEmpty()) {
                    unnamed << dialog.windowTitle() + QLatin1Char('/') + QString::number(b->id());
                }
            }
            return 2;
        });
        for (int command : {401, 501, 701, 801, 909}) {
            wnd.command(command);
        }
        // The five commands must open dialogs with at least 15 picture buttons in total. This also
        // proves the runner ran, since an empty list would otherwise pass.
        QVERIFY(seen >= 5 * 3);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

    void aboutClosesWithItsKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void aboutClosesWithItsKeys() {
        QFETCH(int, key);
        QWidget owner;
        AboutDlg dialog(&owner);
        dialog.open();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&dialog));
        // The key goes to the focused widget, or to the dialog itself when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                               : static_cast<QWidget*>(&dialog),
                        Qt::Key(key));
        QVERIFY(!dialog.isVisible());
        // All three keys leave the same result, 2.
        QCOMPARE(dialog.result(), 2);
    }

    void dialogsOpenWithTheFocusOnTheirChoice_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("value"); // the language, or the display's mode
        QTest::addColumn<int>("checked");
        // The checked ids are 31 plus the language (2 gives 33) and 21 plus the display mode (2
        // gives 23).
        QTest::newRow("language German") << "language" << 0 << 31;
        QTest::newRow("language Spanish") << "language" << 2 << 33;
        QTest::newRow("display mode polar") << "display" << 1 << 22;
        QTest::newRow("display mode magnitude") << "display" << 2 << 23;
    }
    void dialogsOpenWithTheFocusOnTheirChoice() {
        QFETCH(QString, dialog);
        QFETCH(int, value);
        QFETCH(int, checked);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowActive(&wnd));
        // Both dialogs share GlobalDlg, so one owner serves either branch and deletes the dialog
        // at the end of the test.
        std::unique_ptr<GlobalDlg> shown;
        QButtonGroup* group = nullptr;
        if (dialog == QLatin1String("language")) {
            LanguageIndex = value;
            auto language = std::make_unique<LanguageDlg>(&wnd);
            group = language->choices();
            shown = std::move(language);
        } else {
            clDisplay& display = wnd.unitDisplay(0)->model().display();
            display.SetMode(value);
            auto mode = std::make_unique<DisplayModeDlg>(display, &wnd);
            group = mode->choices();
            shown = std::move(mode);
        }
        shown->open();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(shown.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(group->button(checked)));
        // The arrows then pick another choice at once.
        const bool first = group->id(group->buttons().constFirst()) == checked;
        QTest::keyClick(group->button(checked), first ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(group->checkedId(), first ? checked + 1 : checked - 1);
        // The dialog is ended through its button 2 before the owner deletes it.
        shown->button(2);
    }

    // --- The single-instance lock --------------------------------------------------------

    void staleLocksAreTakenOver_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbled") << QByteArray("\x01\x02 not a lock\n");
        QTest::newRow("another host") << QByteArray("1\nkelvra\nsome-other-host\n");
        // The row treats this pid as belonging to no running process.
        QTest::newRow("a process that is gone") << QByteArray("999999999\nkelvra\n");
    }
    void staleLocksAreTakenOver() {
        QFETCH(QByteArray, contents);
        test::TempDir dir;
        const QString path = QString::fromStdString(dir.file("kelvra.lock"));
        test::writeBytes(path.toStdString(), contents.toStdString());
        QLockFile lock(path);
        QCOMPARE(TakeInstanceLock(lock, QtLockContext(), ProbeProcess), InstanceLockResult::Taken);
        qint64 pid = 0;
        QString host;
        QString program;
        // After the takeover, the file names this process as its owner.
        QVERIFY(lock.getLockInfo(&pid, &host, &program));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        // A stale time of 0 means QLockFile never judges this lock stale by its age, so only the
        // owner check decides.
        QCOMPARE(lock.staleLockTime(), 0);
    }

    void aRunningKelvraKeepsItsLock() {
        test::TempDir dir;
        const QString path = QString::fromStdString(dir.file("kelvra.lock"));
        // Another run of this very program, alive, of this user: a second Kelvra.
        const pid_t other = ::fork();
        QVERIFY(other >= 0);
        if (other == 0) {
            ::pause();
            ::_exit(0);
        }
        const LockContext here = QtLockContext();
        // Its lock as QLockFile writes it, but without the advisory lock that a QLockFile
        // holds (a file system without such locks): the owner check alone must keep it.
        const std::string held =
            std::to_string(other) + "\n" + here.programName + "\n" + here.hostName + "\n";
        test::writeBytes(path.toStdString(), held);
        QLockFile lock(path);
        // The lock is tried while the child is alive; the child is then killed and reaped so that
        // no process is left over when the test ends.
        const InstanceLockResult result = TakeInstanceLock(lock, here, ProbeProcess);
        ::kill(other, SIGKILL);
        int status = 0;
        ::waitpid(other, &status, 0);
        QCOMPARE(result, InstanceLockResult::Running);
        // A refused takeover must leave the owner's file untouched.
        QCOMPARE(test::readBytes(path.toStdString()), held);
        // Once that run has ended, the next start takes its lock over.
        QCOMPARE(TakeInstanceLock(lock, here, ProbeProcess), InstanceLockResult::Taken);

        // A lock held by a live QLockFile is never removed, whatever its owner looks like.
        QLockFile first(QString::fromStdString(dir.file("held.lock")));
        // A timeout of 0 tries the lock once without waiting.
        QVERIFY(first.tryLock(0));
        QLockFile second(first.fileName());
        QCOMPARE(TakeInstanceLock(second, here, ProbeProcess), InstanceLockResult::Running);
        QVERIFY(first.isLocked());
    }

    void noLockAtAllIsNoReasonToRefuse() {
        test::TempDir dir;
        // The folder does not exist, so no lock file can be made; the result is Unavailable, not
        // Running.
        QLockFile lock(QString::fromStdString(dir.file("missing-folder/kelvra.lock")));
        QCOMPARE(TakeInstanceLock(lock, QtLockContext(), ProbeProcess),
                 InstanceLockResult::Unavailable);
    }
};

KELVRA_QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
