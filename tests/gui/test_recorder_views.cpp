// SPDX-License-Identifier: MIT
// The trend and events windows over the desktop's recorder: reached from the View menu, painting
// what is chosen, frozen while paused, emptied by Reset, in each language.
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/net_panel.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/eventswnd_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/trendwnd_view.h"
#include "tests/support/desktop_fixture_view.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

using namespace kelvra;
using kelvra::test::menuAction;
using kelvra::test::runWithLoadStep;

namespace {

// Paints a widget whether or not its window is on a screen.
void paintNow(QWidget* w) {
    (void)w->grab();
}

} // namespace

class RecorderViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    void init() { LanguageIndex = 1; }
    void cleanup() { ResetGlobalSettings(); }

    void viewMenuOpensEachWindowOnce_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("menu");
        QTest::newRow("German") << 0 << QStringLiteral("&Ansicht");
        QTest::newRow("English") << 1 << QStringLiteral("&View");
        QTest::newRow("Spanish") << 2 << QStringLiteral("&Ver");
    }
    void viewMenuOpensEachWindowOnce() {
        QFETCH(int, language);
        QFETCH(QString, menu);
        LanguageIndex = language;
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        const QList<QAction*> menus = wnd.menuBar()->actions();
        // After the menus of old, which keep their places, and before Simulation, Lessons and
        // Help.
        QVERIFY(menus.size() >= 5);
        QCOMPARE(menus.at(menus.size() - 4)->text(), menu);
        QVERIFY(menuAction(wnd, MenuCmd::About) != nullptr);
        QVERIFY(menuAction(wnd, MenuCmd::Open) != nullptr);

        QAction* trend = menuAction(wnd, MenuCmd::TrendWindow);
        QAction* events = menuAction(wnd, MenuCmd::EventsWindow);
        QVERIFY(trend != nullptr && events != nullptr);
        QVERIFY(wnd.trendWnd() == nullptr && wnd.eventsWnd() == nullptr);
        trend->trigger();
        events->trigger();
        QVERIFY(wnd.trendWnd() != nullptr && wnd.trendWnd()->isVisible());
        QVERIFY(wnd.eventsWnd() != nullptr && wnd.eventsWnd()->isVisible());
        QVERIFY(wnd.trendWnd()->isWindow() && wnd.eventsWnd()->isWindow());
        QCOMPARE(wnd.trendWnd()->windowTitle(), QString::fromUtf8(GetString(8003, 14)));
        // Asked again, the same window comes forward instead of a second one.
        TrendWnd* first = wnd.trendWnd();
        wnd.trendWnd()->close();
        trend->trigger();
        QCOMPARE(wnd.trendWnd(), first);
        QVERIFY(first->isVisible());
    }

    void onlyExistingUnitsCanBeChosen() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(trend->unitBox(k)->isVisibleTo(trend), k < 3);
        }
        wnd.command(MenuCmd::AddUnit);
        sim.runUntil(2000);
        QVERIFY(trend->unitBox(3)->isVisibleTo(trend));
        QVERIFY(!trend->unitBox(4)->isVisibleTo(trend));
    }

    // Each chosen unit adds its voltage, tap and current lines; the busbar adds one.
    void chosenSignalsAreWhatIsPainted_data() {
        QTest::addColumn<QList<int>>("units");
        QTest::addColumn<bool>("busbar");
        QTest::addColumn<bool>("voltage");
        QTest::addColumn<bool>("tap");
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("series");
        QTest::newRow("the default: all units, busbar, voltages, taps")
            << QList<int>{0, 1, 2} << true << true << true << false << 7;
        QTest::newRow("one unit's voltage")
            << QList<int>{1} << false << true << false << false << 1;
        QTest::newRow("two units, everything")
            << QList<int>{0, 2} << true << true << true << true << 7;
        QTest::newRow("busbar alone") << QList<int>{} << true << true << true << true << 1;
        QTest::newRow("nothing") << QList<int>{0} << false << false << false << false << 0;
    }
    void chosenSignalsAreWhatIsPainted() {
        QFETCH(QList<int>, units);
        QFETCH(bool, busbar);
        QFETCH(bool, voltage);
        QFETCH(bool, tap);
        QFETCH(bool, current);
        QFETCH(int, series);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        sim.runUntil(20000);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        for (int k = 0; k < 3; ++k) {
            trend->unitBox(k)->setChecked(units.contains(k));
        }
        trend->busbarBox()->setChecked(busbar);
        trend->voltageBox()->setChecked(voltage);
        trend->tapBox()->setChecked(tap);
        trend->currentBox()->setChecked(current);
        paintNow(trend->chart());
        QCOMPARE(trend->chart()->seriesDrawn(), series);
        QVERIFY(trend->chart()->samplesShown() > 0);
    }

    void timeWindowLimitsTheSamples() {
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        sim.runUntil(5 * 60000);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        trend->windowChoice()->setCurrentIndex(0); // 2 min
        paintNow(trend->chart());
        const std::size_t two = trend->chart()->samplesShown();
        trend->windowChoice()->setCurrentIndex(1); // 10 min: all five minutes
        paintNow(trend->chart());
        const std::size_t ten = trend->chart()->samplesShown();
        QCOMPARE(ten, wnd.recorder().size());
        QVERIFY(two >= 149 && two <= 151); // 120 s of 800 ms ticks
    }

    void repaintsOnTicksOnlyAndPauseFreezes() {
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        QVERIFY(QTest::qWaitForWindowExposed(trend));
        runWithLoadStep(sim, 60000);
        QCoreApplication::processEvents();
        const long long running = trend->viewEnd();
        QCOMPARE(running, static_cast<long long>(wnd.recorder().latest().at));
        // No clock of its own: with the simulation standing still nothing is painted.
        const int paints = trend->chart()->paints();
        QTest::qWait(50);
        QCOMPARE(trend->chart()->paints(), paints);

        trend->pauseButton()->click();
        QVERIFY(trend->paused());
        QVERIFY(trend->lookBack()->isEnabled());
        sim.runUntil(120000);
        QCoreApplication::processEvents();
        QCOMPARE(trend->viewEnd(), running);
        QCOMPARE(trend->chart()->paints(), paints + 1); // the pause itself, not the ticks
        // Looking back moves the view into the past, within what the ring holds.
        trend->lookBack()->setValue(trend->lookBack()->minimum());
        QVERIFY(trend->viewEnd() < running);
        QVERIFY(trend->lookBack()->maximum() >= 119);

        trend->pauseButton()->click();
        QVERIFY(!trend->lookBack()->isEnabled());
        QCOMPARE(trend->viewEnd(), static_cast<long long>(wnd.recorder().latest().at));
    }

    void eventsAreListedFilteredAndReset() {
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::EventsWindow);
        EventsWnd* events = wnd.eventsWnd();
        runWithLoadStep(sim, 180000);
        const Recorder& recorder = wnd.recorder();
        QVERIFY(!recorder.events().empty());
        QCOMPARE(events->log()->rowCount(), static_cast<int>(recorder.events().size()));
        const RecorderEvent& last = recorder.events().back();
        const int row = events->log()->rowCount() - 1;
        QCOMPARE(events->log()->item(row, 2)->text(), EventsWnd::describe(last));
        QCOMPARE(events->log()->item(0, 0)->text().count(QLatin1Char(':')), 2);

        // Filtered to unit B's tap moves, only those remain.
        events->unitFilter()->setCurrentIndex(2);
        events->kindFilter()->setCurrentIndex(static_cast<int>(EventsWnd::KindFilter::Taps));
        int expected = 0;
        for (const RecorderEvent& e : recorder.events()) {
            expected += e.unit == 1 && e.kind == RecorderEvent::Kind::Tap ? 1 : 0;
        }
        QVERIFY(expected > 0);
        QCOMPARE(events->log()->rowCount(), expected);
        for (int r = 0; r < expected; ++r) {
            QCOMPARE(events->log()->item(r, 1)->text(), QStringLiteral("B"));
        }

        // The counters per unit match the recorder's.
        QCOMPARE(events->counters()->rowCount(), 2);
        const UnitCounters& b = recorder.counters(1);
        QVERIFY(b.tapOperations > 0);
        QCOMPARE(events->counters()->item(1, 3)->text(), QString::number(b.tapOperations));
        QCOMPARE(events->counters()->item(1, 1)->text(), QString::number(b.raises));

        events->resetButton()->click();
        QCOMPARE(events->log()->rowCount(), 0);
        QCOMPARE(recorder.counters(1).tapOperations, 0L);
        QCOMPARE(events->counters()->item(1, 3)->text(), QStringLiteral("0"));
    }

    void filesOpenedAndSavedAreLogged() {
        Simulation sim(1);
        test::RecordingSink sink;
        MainWnd wnd(sim, nullptr);
        const QString file = QDir::temp().filePath(QStringLiteral("kelvra_recorder_view.cfg"));
        wnd.setFileChooser([&file](QFileDialog&) { return file; });
        wnd.command(MenuCmd::SaveAs);
        wnd.command(MenuCmd::Open);
        QFile::remove(file);
        std::vector<RecorderEvent::Kind> kinds;
        for (const RecorderEvent& e : wnd.recorder().events()) {
            if (e.kind == RecorderEvent::Kind::Opened || e.kind == RecorderEvent::Kind::Saved) {
                kinds.push_back(e.kind);
                QCOMPARE(QString::fromStdString(e.text), file);
            }
        }
        QCOMPARE(kinds.size(), std::size_t{2});
        QCOMPARE(kinds[0], RecorderEvent::Kind::Saved);
        QCOMPARE(kinds[1], RecorderEvent::Kind::Opened);
    }

    // A new language renames everything but keeps what the user chose.
    void relabelKeepsTheChoices() {
        LanguageIndex = 1;
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        TrendWnd* trend = wnd.trendWnd();
        EventsWnd* events = wnd.eventsWnd();
        trend->windowChoice()->setCurrentIndex(2);
        trend->pauseButton()->click();
        events->unitFilter()->setCurrentIndex(2);
        events->kindFilter()->setCurrentIndex(3);
        LanguageIndex = 2;
        trend->relabel();
        events->relabel();
        QCOMPARE(trend->windowTitle(), QStringLiteral("Tendencia"));
        QCOMPARE(trend->pauseButton()->text(), QStringLiteral("Continuar"));
        QCOMPARE(trend->windowChoice()->currentIndex(), 2);
        QCOMPARE(trend->windowMs(), 30LL * 60000);
        QCOMPARE(events->windowTitle(), QStringLiteral("Eventos"));
        QCOMPARE(events->unitFilter()->currentIndex(), 2);
        QCOMPARE(events->kindFilter()->currentIndex(), 3);
        QCOMPARE(events->kindFilter()->itemText(0), QStringLiteral("Todas"));
        QCOMPARE(events->resetButton()->text(), QStringLiteral("Reiniciar"));
    }

    // Both windows after a short run with a load step, to be looked at.
    void screenshots_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("German") << 0 << QStringLiteral("de");
        QTest::newRow("English") << 1 << QStringLiteral("en");
    }
    void screenshots() {
        QFETCH(int, language);
        QFETCH(QString, suffix);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        runWithLoadStep(sim, 240000);
        wnd.trendWnd()->currentBox()->setChecked(true);
        wnd.trendWnd()->windowChoice()->setCurrentIndex(1);
        const QString dir = qEnvironmentVariable("KELVRA_SHOT_DIR");
        const QPixmap trend = wnd.trendWnd()->grab();
        const QPixmap events = wnd.eventsWnd()->grab();
        QVERIFY(!trend.isNull() && !events.isNull());
        QVERIFY(wnd.trendWnd()->chart()->seriesDrawn() >= 10);
        if (!dir.isEmpty()) {
            trend.save(dir + QStringLiteral("/trend_") + suffix + QStringLiteral(".png"));
            events.save(dir + QStringLiteral("/events_") + suffix + QStringLiteral(".png"));
        }
    }
};

KELVRA_QTEST_MAIN(RecorderViewsTest)
#include "test_recorder_views.moc"
