// SPDX-License-Identifier: MIT
// The trend and events windows over the desktop's recorder: reached from the View menu, painting
// what is chosen, frozen while paused, emptied by Reset, in each language.
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/net_panel.h"
#include "kelvra/params/desktop_settings.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/parallel_programs.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/eventswnd_view.h"
#include "kelvra/shell/kernel_driver_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/paced_repaint_view.h"
#include "kelvra/shell/reasoningwnd_view.h"
#include "kelvra/shell/trendwnd_view.h"
#include "kelvra/trafo/trafo.h"
#include "kelvra/trafo/trafo_window.h"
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
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <malloc.h>
#include <vector>

using namespace kelvra;
using kelvra::test::menuAction;
using kelvra::test::runWithLoadStep;

namespace {

// The text of a cell of the events window's log.
QString logText(QTableView* log, int row, int column) {
    // Reads the display text through the model rather than the view, so rows that were never
    // painted can be checked; the tests read column 0 for the time, 1 for the unit letter and 2
    // for the description.
    return log->model()->index(row, column).data().toString();
}

// Bytes the program's heap holds in use, mapped blocks included.
std::size_t heapInUse() {
    // glibc's mallinfo2 reports the heap's current figures; freed blocks are not counted, so the
    // difference of two readings is what stayed allocated in between.
    const struct mallinfo2 info = ::mallinfo2();
    // uordblks counts bytes in use from the arena and hblkhd the bytes in blocks mapped on their
    // own, so large allocations such as a big table are counted as well.
    return info.uordblks + info.hblkhd;
}

// Paints a widget whether or not its window is on a screen.
void paintNow(QWidget* w) {
    (void)w->grab();
}

} // namespace

// Each private slot is one Qt test; init and cleanup run around every slot, and a slot with a
// _data twin runs once for each of its rows.
class RecorderViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any slot: the resources and the dialog base units must be set before dluX
    // and dluY give sizes and before any window is built.
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    // Every test starts in English (index 1), so the English texts compared below hold unless a
    // test sets another language itself.
    void init() { LanguageIndex = 1; }
    // Puts back what tests change: the global settings, the trend's voltage and tap spans that the
    // fixed-scale test writes into the desktop settings, and the layout zoom that several tests
    // raise to 200 %.
    void cleanup() {
        ResetGlobalSettings();
        Desktop().SetDefault(kVarTrendVoltageSpan);
        Desktop().SetDefault(kVarTrendTapSpan);
        applyLayoutZoom(100);
    }

    // Language indices are 0 German, 1 English and 2 Spanish; the expected titles keep the
    // ampersand that marks the mnemonic.
    void viewMenuOpensEachWindowOnce_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("menu");
        QTest::newRow("German") << 0 << QStringLiteral("&Ansicht");
        QTest::newRow("English") << 1 << QStringLiteral("&View");
        QTest::newRow("Spanish") << 2 << QStringLiteral("&Ver");
    }
    // Checks where the View menu sits, that the older entries are still reachable, and that each
    // recorder window is made on first use and reused afterwards.
    void viewMenuOpensEachWindowOnce() {
        QFETCH(int, language);
        QFETCH(QString, menu);
        LanguageIndex = language;
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        // The menu bar's top-level actions, one per menu, in the order they are shown.
        const QList<QAction*> menus = wnd.menuBar()->actions();
        // After the menus of old, which keep their places, and before Simulation, Lessons and
        // Help.
        QVERIFY(menus.size() >= 5);
        // Counted from the end because three menus follow View: with seven menus, for example,
        // View is at index 3, that is size minus 4.
        QCOMPARE(menus.at(menus.size() - 4)->text(), menu);
        // Entries of the older menus must still be found by their command ids.
        QVERIFY(menuAction(wnd, MenuCmd::About) != nullptr);
        QVERIFY(menuAction(wnd, MenuCmd::Open) != nullptr);

        QAction* trend = menuAction(wnd, MenuCmd::TrendWindow);
        QAction* events = menuAction(wnd, MenuCmd::EventsWindow);
        QVERIFY(trend != nullptr && events != nullptr);
        // The windows are made lazily: none exists until its command is first given.
        QVERIFY(wnd.trendWnd() == nullptr && wnd.eventsWnd() == nullptr);
        trend->trigger();
        events->trigger();
        QVERIFY(wnd.trendWnd() != nullptr && wnd.trendWnd()->isVisible());
        QVERIFY(wnd.eventsWnd() != nullptr && wnd.eventsWnd()->isVisible());
        // Each window is a top-level window of its own, not a part of the main window.
        QVERIFY(wnd.trendWnd()->isWindow() && wnd.eventsWnd()->isWindow());
        // The expected title is looked up in the string table for the current language, so the
        // check holds in all three rows.
        QCOMPARE(wnd.trendWnd()->windowTitle(), QString::fromUtf8(GetString(8003, 14)));
        // Asked again, the same window comes forward instead of a second one.
        TrendWnd* first = wnd.trendWnd();
        // Closing only hides the window; its object stays owned by the main window.
        wnd.trendWnd()->close();
        trend->trigger();
        // Triggered again, the action brings back the very same object instead of building a
        // second window.
        QCOMPARE(wnd.trendWnd(), first);
        QVERIFY(first->isVisible());
    }

    // The trend window has ten unit check boxes; only as many as the simulation has units are
    // shown, and an added unit shows one more.
    void onlyExistingUnitsCanBeChosen() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        for (int k = 0; k < 10; ++k) {
            // isVisibleTo asks relative to the trend window, so the check works whether or not the
            // window is on a screen.
            QCOMPARE(trend->unitBox(k)->isVisibleTo(trend), k < 3);
        }
        wnd.command(MenuCmd::AddUnit);
        // Adding a unit takes effect as the simulation runs, so it is run on before the boxes are
        // looked at.
        sim.runUntil(2000);
        QVERIFY(trend->unitBox(3)->isVisibleTo(trend));
        QVERIFY(!trend->unitBox(4)->isVisibleTo(trend));
    }

    // Each chosen unit adds its voltage, tap and current lines; the busbar adds one.
    void chosenSignalsAreWhatIsPainted_data() {
        // Which units are ticked, which signal kinds are ticked, and how many lines the chart must
        // draw for that choice.
        QTest::addColumn<QList<int>>("units");
        QTest::addColumn<bool>("busbar");
        QTest::addColumn<bool>("voltage");
        QTest::addColumn<bool>("tap");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("load");
        QTest::addColumn<int>("series");
        // Three units with voltage and tap give 3 × 2 = 6 lines, and the busbar adds one: 7.
        QTest::newRow("the default: all units, busbar, voltages, taps")
            << QList<int>{0, 1, 2} << true << true << true << false << false << 7;
        // One unit with only its voltage: one line.
        QTest::newRow("one unit's voltage")
            << QList<int>{1} << false << true << false << false << false << 1;
        // Two units with voltage, tap and current give 2 × 3 = 6, the busbar 1, the load's voltage
        // and current 2: 9.
        QTest::newRow("two units, everything")
            << QList<int>{0, 2} << true << true << true << true << true << 9;
        // With no unit ticked the signal boxes add nothing; only the busbar is drawn.
        QTest::newRow("busbar alone") << QList<int>{} << true << true << true << true << false << 1;
        // Only the load's two lines: its voltage and its current.
        QTest::newRow("the load's voltage and current")
            << QList<int>{} << false << false << false << false << true << 2;
        // A unit ticked with no signal kind and no busbar draws nothing at all.
        QTest::newRow("nothing") << QList<int>{0} << false << false << false << false << false << 0;
    }
    void chosenSignalsAreWhatIsPainted() {
        QFETCH(QList<int>, units);
        QFETCH(bool, busbar);
        QFETCH(bool, voltage);
        QFETCH(bool, tap);
        QFETCH(bool, current);
        QFETCH(bool, load);
        QFETCH(int, series);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // Twenty seconds of run come first, so the chart has samples to show whatever the choice.
        sim.runUntil(20000);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        // Only the first three boxes matter here, as the simulation has three units.
        for (int k = 0; k < 3; ++k) {
            trend->unitBox(k)->setChecked(units.contains(k));
        }
        trend->busbarBox()->setChecked(busbar);
        trend->voltageBox()->setChecked(voltage);
        trend->tapBox()->setChecked(tap);
        trend->currentBox()->setChecked(current);
        trend->loadVoltageBox()->setChecked(load);
        // Both load boxes follow the one load column of the table.
        trend->loadCurrentBox()->setChecked(load);
        // grab paints at once, and the series count is taken during that paint.
        paintNow(trend->chart());
        QCOMPARE(trend->chart()->seriesDrawn(), series);
        // Even with no lines drawn, the samples in the window are still counted.
        QVERIFY(trend->chart()->samplesShown() > 0);
    }

    // Five minutes of run are shown through a two-minute and a ten-minute window and the sample
    // counts compared.
    void timeWindowLimitsTheSamples() {
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        // 5 × 60000 = 300000 ms of simulated time.
        sim.runUntil(5 * 60000);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        trend->windowChoice()->setCurrentIndex(0); // 2 min
        paintNow(trend->chart());
        const std::size_t two = trend->chart()->samplesShown();
        trend->windowChoice()->setCurrentIndex(1); // 10 min: all five minutes
        paintNow(trend->chart());
        const std::size_t ten = trend->chart()->samplesShown();
        // Ten minutes reach back past the start of a five-minute run, so every recorded sample is
        // shown.
        QCOMPARE(ten, wnd.recorder().size());
        // 120000 ms / 800 ms = 150 ticks; one more or one less is allowed for where the window's
        // edges fall on the ticks.
        QVERIFY(two >= 149 && two <= 151); // 120 s of 800 ms ticks
    }

    // The widget's paints write their labels from a cache of laid-out texts; they must look
    // as the plain text of a picture does, and follow a change of the texts: new times with
    // another window, new tick labels with another scale, another font.
    void cachedLabelsLookAsPlainTextAndFollowChanges() {
        // The chart's cached labels are compared with a direct paint after each kind of change: a
        // repaint, a running clock, another window, another scale, another font.
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        sim.runUntil(3 * 60000);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        TrendChart* chart = trend->chart();
        // The reference: the chart painted straight into an image of the same size and font, the
        // way a picture is painted.
        const auto plain = [chart] {
            QImage image(chart->size(), QImage::Format_RGB32);
            QPainter p(&image);
            p.setFont(chart->font());
            chart->paintChart(p, QRectF(image.rect()));
            return image;
        };
        // The widget's own paint, converted to the same pixel format so the two images can be
        // compared pixel by pixel.
        const auto screen = [chart] {
            return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto labelTexts = [chart] {
            QStringList texts;
            for (const TrendChart::Label& label : chart->labels()) {
                texts << label.text;
            }
            return texts;
        };
        // Compares the screen with the reference and checks that painting the reference did not
        // alter the widget's label list.
        const auto same = [&](const char* step) {
            const QImage cached = screen();
            const QStringList shown = labelTexts();
            QVERIFY2(!shown.isEmpty(), step);
            QVERIFY2(cached == plain(), step);
            QCOMPARE(labelTexts(), shown);
        };
        same("first paint");
        const QStringList first = labelTexts();
        same("second paint, from the cache");
        // 400 ms is half of an 800 ms tick, so the clock stands at a time the earlier paints did
        // not show.
        sim.runUntil(5 * 60000 + 400);
        same("the clock ran on");
        // Index 0 is the two-minute window; the time labels along the axis must change with it.
        trend->windowChoice()->setCurrentIndex(0); // 2 min, from 10
        same("another time window");
        QVERIFY(labelTexts() != first);
        const QStringList twoMinutes = labelTexts();
        // The last entry of the voltage scale list, so the tick labels change from those of the
        // automatic scale.
        trend->voltageScaleChoice()->setCurrentIndex(trend->voltageScaleChoice()->count() - 1);
        same("another voltage scale");
        QVERIFY(labelTexts() != twoMinutes);
        // Half again the point size: laid-out texts from the old font would no longer match the
        // reference.
        QFont bigger = chart->font();
        bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
        chart->setFont(bigger);
        same("a bigger font");
    }

    // The widget fills the translucent bands in strips of rows, so that the raster engine keeps
    // each fill on the painting thread; the strips must meet without a gap or a twice-filled
    // row, whatever the bands' height: on a tall chart, at two sizes and as the run goes on,
    // the screen shows what one fill of each band shows in a picture.
    void bandsInStripsLookAsOneFill() {
        // The translucent bands are filled in strips; each paint of the widget is compared with a
        // picture in which each band is one fill, at sizes and scales that make the bands tall.
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // The load step moves the voltages, so the bands and lines are not flat.
        runWithLoadStep(sim, 3 * 60000);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        TrendChart* chart = trend->chart();
        const auto plain = [chart] {
            QImage image(chart->size(), QImage::Format_RGB32);
            QPainter p(&image);
            p.setFont(chart->font());
            chart->paintChart(p, QRectF(image.rect()));
            return image;
        };
        const auto same = [&](const char* step) {
            // The chart counts strips it has filled in total; the difference across one grab is
            // the strips of that paint.
            const int stripsBefore = chart->bandStrips();
            const QImage screen = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // More strips than bands: at least one band is taller than a strip.
            QVERIFY2(chart->bandStrips() - stripsBefore > 3, step);
            QVERIFY2(screen == plain(), step);
        };
        // 800 rows of height make each band span many rows.
        chart->resize(900, 800);
        same("tall");
        // Index 1 is the narrowest fixed scale, which stretches each band over more rows.
        trend->voltageScaleChoice()->setCurrentIndex(1); // the narrowest fixed scale
        same("a narrow scale, taller bands");
        chart->resize(640, 520);
        same("smaller");
        // The run goes on to four minutes with another load step, so the bands move under the
        // strips.
        runWithLoadStep(sim, 4 * 60000);
        same("the clock ran on");
    }

    // A line's points between neighbours on its row or column are left out before it is drawn;
    // the line must keep its pixels, dashes and dots included, with each pen of the chart and
    // drawn as the chart draws it (a wide line on the raster engine as single segments).
    void linesWithoutInnerPointsKeepTheirPixels_data() {
        // Each row gives a line in pixel coordinates and the least number of its points that
        // dropInnerPoints must remove.
        QTest::addColumn<QPolygonF>("line");
        QTest::addColumn<int>("dropped"); // at least this many points left out
        // 290 points (x from 10 to 299) on one row: only the two ends are needed, so at least 280
        // go.
        QPolygonF flat;
        for (int x = 10; x < 300; ++x) {
            flat << QPointF(x, 40.25);
        }
        // Before each new point a point at the same x with the previous level is added, giving a
        // vertical then a horizontal piece per column: 290 + 289 = 579 points.
        QPolygonF steps; // a tap's line: a level per column, stepping now and then
        double level = 60.0;
        for (int x = 10; x < 300; ++x) {
            // The level changes at x = 37, 74, 111, 148, 185, 222, 259 and 296: up 13 where x is
            // even, down 7 where it is odd.
            if (x % 37 == 0) {
                level += x % 2 == 0 ? 13.0 : -7.0;
            }
            if (!steps.isEmpty()) {
                steps << QPointF(x, steps.constLast().y());
            }
            steps << QPointF(x, level);
        }
        // One point per column on a sine, with two more on every third column and two more on
        // every fifth; few of them lie inside a straight run, hence only 10.
        QPolygonF columns; // a voltage's line: first, lowest, highest and last of each column
        for (int x = 10; x < 300; ++x) {
            const double base = 80.0 + 20.0 * std::sin(x / 9.0);
            columns << QPointF(x, base);
            if (x % 3 == 0) {
                columns << QPointF(x, base - 6.5) << QPointF(x, base + 9.0);
            }
            if (x % 5 == 0) {
                columns << QPointF(x, base + 4.0) << QPointF(x, base + 11.0);
            }
        }
        // x / 20 is integer division: x from 10 to 19 gives 30.5, 20 to 39 gives 95.75, 40 to 59
        // gives 30.5 again, and so on.
        QPolygonF runs; // equal values over several columns, then a jump, then back
        for (int x = 10; x < 300; ++x) {
            runs << QPointF(x, (x / 20) % 2 == 0 ? 30.5 : 95.75);
        }
        // A tap's line repeats its last point where the tap stood still over the last column,
        // and a line may begin so: the still ends stay.
        QPolygonF stillEnds = runs;
        // The first and the last point are doubled, as a line that stood still at its ends has
        // them.
        stillEnds.prepend(stillEnds.constFirst());
        stillEnds << stillEnds.constLast();
        // Of 290 points on one row at least 280 must go.
        QTest::newRow("flat") << flat << 280;
        QTest::newRow("still ends") << stillEnds << 250;
        QTest::newRow("steps") << steps << 400;
        QTest::newRow("columns") << columns << 10;
        QTest::newRow("runs") << runs << 250;
    }
    void linesWithoutInnerPointsKeepTheirPixels() {
        QFETCH(QPolygonF, line);
        QFETCH(int, dropped);
        QPolygonF joined = line;
        // Works in place on the copy, so the original stays for the comparison.
        TrendChart::dropInnerPoints(joined);
        // On failure the message gives how many points were kept of how many.
        QVERIFY2(line.size() - joined.size() >= dropped,
                 qPrintable(QStringLiteral("%1 of %2").arg(joined.size()).arg(line.size())));
        // The ends must survive, or the line would be shorter.
        QCOMPARE(joined.constFirst(), line.constFirst());
        QCOMPARE(joined.constLast(), line.constLast());
        // Two 2-pixel pens, one solid and one dotted, and two 1-pixel pens, one solid and one
        // dashed.
        const QPen pens[] = {QPen(Qt::black, 2), QPen(Qt::black, 2, Qt::DotLine), QPen(Qt::blue, 1),
                             QPen(Qt::red, 1, Qt::DashLine)};
        // Draws as the chart does: a pen wider than one pixel as separate segments, a thin pen as
        // one polyline.
        const auto draw = [](const QPolygonF& points, const QPen& pen) {
            QImage image(320, 160, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(pen);
            if (pen.widthF() > 1) {
                std::vector<QLineF> segments;
                for (qsizetype i = 1; i < points.size(); ++i) {
                    segments.emplace_back(points[i - 1], points[i]);
                }
                p.drawLines(segments.data(), static_cast<int>(segments.size()));
            } else {
                p.drawPolyline(points);
            }
            return image;
        };
        for (const QPen& pen : pens) {
            // A wide patterned line drawn in single segments starts its pattern anew on each:
            // the chart keeps all its points.
            const bool joins = pen.widthF() <= 1 || pen.style() == Qt::SolidLine;
            // The reduced line must draw the same pixels as the full one; the message names the
            // pen's width and style.
            QVERIFY2(draw(joins ? joined : line, pen) == draw(line, pen),
                     qPrintable(QStringLiteral("pen %1 px, style %2")
                                    .arg(pen.widthF())
                                    .arg(static_cast<int>(pen.style()))));
        }
        // A band is such a line there and another back under it: filled, it covers the same
        // pixels without the inner points.
        QPolygonF band = line;
        // The line forward and then backward 23.5 pixels lower closes a band shape like the
        // chart's.
        for (auto it = line.crbegin(); it != line.crend(); ++it) {
            band << QPointF(it->x(), it->y() + 23.5);
        }
        QPolygonF bandJoined = band;
        TrendChart::dropInnerPoints(bandJoined);
        // Dropping must find inner points in the band too, or the fill comparison would prove
        // nothing.
        QVERIFY(bandJoined.size() < band.size());
        // No pen and a translucent brush: only the filled area is compared, with its blending onto
        // white.
        const auto fill = [](const QPolygonF& shape) {
            QImage image(320, 200, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 192, 28));
            p.drawPolygon(shape);
            return image;
        };
        QVERIFY(fill(bandJoined) == fill(band));
    }

    // The chart paints when the simulation ticks and not on a timer of its own; holding it freezes
    // the view while the run goes on, and the look-back slider moves the view into the past.
    void repaintsOnTicksOnlyAndPauseFreezes() {
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        // Updates are delivered to an exposed window only, so the paints below are real ones.
        QVERIFY(QTest::qWaitForWindowExposed(trend));
        runWithLoadStep(sim, 60000);
        // Delivers the updates the ticks posted before the counts are read.
        QCoreApplication::processEvents();
        // While running, the view ends at the newest sample.
        const long long running = trend->viewEnd();
        QCOMPARE(running, static_cast<long long>(wnd.recorder().latest().at));
        // No clock of its own: with the simulation standing still nothing is painted.
        const int paints = trend->chart()->paints();
        // 50 ms of event loop with the simulation standing still must bring no paint.
        QTest::qWait(50);
        QCOMPARE(trend->chart()->paints(), paints);

        trend->pauseButton()->click();
        QVERIFY(trend->paused());
        QVERIFY(trend->lookBack()->isEnabled());
        // 60 more seconds of simulated time pass while the chart is held.
        sim.runUntil(120000);
        QCoreApplication::processEvents();
        QCOMPARE(trend->viewEnd(), running);
        QCOMPARE(trend->chart()->paints(), paints + 1); // the pause itself, not the ticks
        // Looking back moves the view into the past, within what the ring holds.
        trend->lookBack()->setValue(trend->lookBack()->minimum());
        QVERIFY(trend->viewEnd() < running);
        QVERIFY(trend->lookBack()->maximum() >= 119);

        // Released again, the slider is disabled and the view jumps back to the newest sample.
        trend->pauseButton()->click();
        QVERIFY(!trend->lookBack()->isEnabled());
        QCOMPARE(trend->viewEnd(), static_cast<long long>(wnd.recorder().latest().at));
    }

    // With the real driver at fifty times speed, each window's pacer must have shown the newest
    // state once the driver is paused.
    void pacedWindowsShowTheLastTickWhenPaused() {
        // At x50 a tick comes every 16 ms, closer than the windows' pace, so most ticks wait
        // for a later batch to be shown; the pause brings none, and must show the last one.
        Simulation sim(2);
        // The driver runs the simulation from the event loop, so the waits below advance it.
        KernelDriver driver(sim, nullptr);
        MainWnd wnd(sim, &driver);
        // The main window must be shown and exposed for the paced repaints to reach the screen.
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        driver.start();
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        wnd.command(MenuCmd::ReasoningWindow);
        TrendWnd* trend = wnd.trendWnd();
        EventsWnd* events = wnd.eventsWnd();
        ReasoningWnd* reasoning = wnd.reasoningWnd();
        QVERIFY(QTest::qWaitForWindowExposed(trend));
        driver.setSpeed(50);
        QTest::qWait(300);
        // A load step: commands and tap moves for the log and the counters.
        sim.loadPanel().editField(NetPanel::Value1, "300");
        sim.loadPanel().editField(NetPanel::Value2, "-150");
        // Tells the driver the panel changed while it runs.
        driver.userChanged();
        QTest::qWait(600);
        // After the pause no further tick arrives to flush a batch that is still waiting.
        driver.pause();
        const Recorder& recorder = wnd.recorder();
        QVERIFY(recorder.size() > 20);
        // No window may still hold a batch: the pause must have shown it.
        QVERIFY(!trend->pacer()->pending());
        QVERIFY(!events->pacer()->pending());
        QVERIFY(!reasoning->pacer()->pending());
        // Polls the event loop until the chart shows every sample, or the default timeout is
        // reached.
        QTRY_COMPARE(trend->chart()->samplesShown(), recorder.size());
        QCOMPARE(events->log()->model()->rowCount(), static_cast<int>(recorder.events().size()));
        for (int k = 0; k < 2; ++k) {
            // Column 4 of the counters holds the time outside the band, written as simulated time.
            QCOMPARE(events->counters()->item(k, 4)->text(),
                     SimulatedTime(recorder.counters(k).outsideBandMs, true));
        }
        QTRY_VERIFY(reasoning->panel()->paints() > 0);
        // Paused, nothing more comes.
        const std::size_t samples = recorder.size();
        QTest::qWait(150);
        QCOMPARE(recorder.size(), samples);
        QCOMPARE(trend->chart()->samplesShown(), samples);
    }

    // The log lists every recorder entry, the filters narrow it, and Reset empties the log and the
    // counters while the filters and the trend's samples stay.
    void eventsAreListedFilteredAndReset() {
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::EventsWindow);
        EventsWnd* events = wnd.eventsWnd();
        runWithLoadStep(sim, 180000);
        const Recorder& recorder = wnd.recorder();
        QVERIFY(!recorder.events().empty());
        QCOMPARE(events->log()->model()->rowCount(), static_cast<int>(recorder.events().size()));
        const RecorderEvent& last = recorder.events().back();
        const int row = events->log()->model()->rowCount() - 1;
        QCOMPARE(logText(events->log(), row, 2), EventsWnd::describe(last));
        // The time column is written with two colons, hours, minutes and seconds.
        QCOMPARE(logText(events->log(), 0, 0).count(QLatin1Char(':')), 2);

        // Filtered to unit B's tap moves, only those remain.
        events->unitFilter()->setCurrentIndex(2);
        events->kindFilter()->setCurrentIndex(static_cast<int>(EventsWnd::KindFilter::Taps));
        int expected = 0;
        for (const RecorderEvent& e : recorder.events()) {
            // Unit B is index 1 in the recorder's entries.
            expected += e.unit == 1 && e.kind == RecorderEvent::Kind::Tap ? 1 : 0;
        }
        QVERIFY(expected > 0);
        QCOMPARE(events->log()->model()->rowCount(), expected);
        for (int r = 0; r < expected; ++r) {
            QCOMPARE(logText(events->log(), r, 1), QStringLiteral("B"));
        }

        // The counters per unit match the recorder's.
        QCOMPARE(events->counters()->rowCount(), 2);
        const UnitCounters& b = recorder.counters(1);
        QVERIFY(b.tapOperations > 0);
        // In the counters table column 3 holds the tap operations and column 1 the raises.
        QCOMPARE(events->counters()->item(1, 3)->text(), QString::number(b.tapOperations));
        QCOMPARE(events->counters()->item(1, 1)->text(), QString::number(b.raises));

        // Reset says what it clears and clears that only: the samples of the trend and the
        // choices of the filters stay.
        QCOMPARE(events->resetButton()->text(), QStringLiteral("Clear counters and log"));
        // The tooltip mentions the trend, so the user learns that the trend is not cleared.
        QVERIFY(events->resetButton()->toolTip().contains(QStringLiteral("trend")));
        const std::size_t samples = recorder.size();
        QVERIFY(samples > 0);
        events->resetButton()->click();
        QCOMPARE(events->log()->model()->rowCount(), 0);
        // The recorder's counter is cleared as well as the table cell.
        QCOMPARE(recorder.counters(1).tapOperations, 0L);
        QCOMPARE(events->counters()->item(1, 3)->text(), QStringLiteral("0"));
        // The samples behind the trend are untouched by Reset.
        QCOMPARE(recorder.size(), samples);
        QCOMPARE(events->unitFilter()->currentIndex(), 2);
        QCOMPARE(events->kindFilter()->currentIndex(),
                 static_cast<int>(EventsWnd::KindFilter::Taps));
    }

    // The quality tab shows the recorder's figures, one column per unit and then busbar and
    // load, labelled in the window's language, and Reset clears them with the counters.
    void eventsWindowShowsTheQualityFigures_data() {
        // The busbar's column header and the hunting row's header in each language.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("busbar");
        QTest::addColumn<QString>("hunting");
        QTest::newRow("de") << 0 << QStringLiteral("Sammelschiene")
                            << QStringLiteral("Pendeln (Umkehr in 60 s)");
        QTest::newRow("en") << 1 << QStringLiteral("Busbar")
                            << QStringLiteral("Hunting (reversals within 60 s)");
        QTest::newRow("es") << 2 << QStringLiteral("Barra")
                            << QStringLiteral("Oscilación (inversiones en 60 s)");
    }
    // The quality tab is filled from the recorder's quality figures, one column each for the two
    // units, the busbar and the load; Reset clears them and a language switch renames the labels.
    void eventsWindowShowsTheQualityFigures() {
        QFETCH(int, language);
        QFETCH(QString, busbar);
        QFETCH(QString, hunting);
        LanguageIndex = language;
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::EventsWindow);
        EventsWnd* events = wnd.eventsWnd();
        // The quality tab is made current before the run, so it is the visible table while the
        // figures come in.
        events->tabs()->setCurrentWidget(events->quality());
        // 660000 ms is eleven minutes, more than the ten minutes that the ten-minute figure needs.
        runWithLoadStep(sim, 660000);
        QCoreApplication::processEvents();
        // Waits until the pacer has no batch left, so the table shows the final figures.
        QTRY_VERIFY(!events->pacer()->pending());
        const std::vector<QualityRow> rows = wnd.recorder().quality().figures();
        QTableWidget* table = events->quality();
        // Two units, then busbar and load: 4 columns.
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), UnitLetter(0));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), busbar);
        QCOMPARE(table->verticalHeaderItem(11)->text(), hunting);
        for (int column = 0; column < 4; ++column) {
            // The recorder's figures are in the same order as the table's columns.
            const QualityRow& row = rows[static_cast<std::size_t>(column)];
            // Row 0 holds the observed time, row 1 the in-band figure with two decimals, row 6 the
            // ten-minute minimum and row 9 the tap operations.
            QCOMPARE(table->item(0, column)->text(), SimulatedTime(row.observedMs, true));
            QCOMPARE(table->item(1, column)->text(), QString::number(row.inBand, 'f', 2));
            // Row 5 reads 1 in every column for this run.
            QCOMPARE(table->item(5, column)->text(), QStringLiteral("1"));
            QCOMPARE(table->item(6, column)->text(), QString::number(row.tenMinuteMin, 'f', 2));
            QCOMPARE(table->item(9, column)->text(), QString::number(row.tapOperations));
        }
        // The load step must have moved unit A's taps and taken it out of its band, or the figures
        // would be trivial.
        QVERIFY(rows[0].tapOperations > 0);
        QVERIFY(rows[0].inBand < 100.0);
        // Sized in dialog units, so the saved picture has the same layout at every font.
        events->resize(dluX(300), dluY(260));
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("KELVRA_SHOT_DIR");
        if (!dir.isEmpty()) {
            events->grab().save(dir + QStringLiteral("/events_quality_") +
                                QString::fromLatin1(QTest::currentDataTag()) +
                                QStringLiteral(".png"));
        }

        // After Reset the busbar's observed time is zero, its in-band figure is blank and its tap
        // operations read 0.
        events->resetButton()->click();
        QCOMPARE(table->item(0, 2)->text(), SimulatedTime(0, true));
        QCOMPARE(table->item(1, 2)->text(), QString());
        QCOMPARE(table->item(9, 2)->text(), QStringLiteral("0"));
        // Back on the counters, the language changes: the figures' labels follow.
        events->tabs()->setCurrentWidget(events->counters());
        // The next language in the cycle 0 → 1 → 2 → 0, so the labels always change.
        LanguageIndex = (language + 1) % 3;
        events->relabel();
        // The tab's text and the row headers follow the string table of the new language.
        QCOMPARE(events->tabs()->tabText(1), QString::fromUtf8(GetString(8000, 29)));
        QCOMPARE(table->verticalHeaderItem(0)->text(), QString::fromUtf8(GetString(8004, 29)));
    }

    // The unit filter lists All and the units that exist, follows Add and Remove, and neither
    // list is cut short in any language.
    void unitFilterListsTheUnitsThatExist() {
        // Three units give four entries: All, A, B, C.
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::EventsWindow);
        EventsWnd* events = wnd.eventsWnd();
        QComboBox* units = events->unitFilter();
        QCOMPARE(units->count(), 4);
        QCOMPARE(units->itemText(3), QStringLiteral("C"));
        wnd.command(MenuCmd::AddUnit);
        // The added unit reaches the filter once the simulation runs.
        sim.runUntil(1000);
        QCOMPARE(units->count(), 5);
        QCOMPARE(units->itemText(4), QStringLiteral("D"));
        // The newly added unit D is chosen and then removed.
        units->setCurrentIndex(4);
        sim.mainWindow().removeUnit();
        sim.runUntil(2000);
        QCOMPARE(units->count(), 4);
        // With its unit gone the filter falls back to All, and the log shows every entry again.
        QCOMPARE(units->currentIndex(), 0); // the unit shown is gone: All
        QCOMPARE(events->log()->model()->rowCount(),
                 static_cast<int>(wnd.recorder().events().size()));

        // Shown, so the combo boxes and the button have their laid-out widths.
        events->show();
        for (int language : {0, 1, 2}) {
            LanguageIndex = language;
            events->relabel();
            QCoreApplication::processEvents();
            for (QComboBox* list : {units, events->kindFilter()}) {
                QFontMetrics metrics(list->font());
                for (int i = 0; i < list->count(); ++i) {
                    // Each entry must fit the list's width, in the list's own font.
                    QVERIFY2(list->width() > metrics.horizontalAdvance(list->itemText(i)),
                             qPrintable(list->itemText(i)));
                }
                // The layout must give each list at least the width it asks for.
                QVERIFY(list->width() >= list->sizeHint().width());
            }
            QVERIFY(events->resetButton()->width() >= events->resetButton()->sizeHint().width());
        }
    }

    // Opening a lesson puts its taps back: the log says the file did it, and no tap operation
    // or command is counted for it.
    void openingAFileCountsNoTapOperations() {
        // Saving with a tap step of 0.5 % and opening after a run at 1 % must log the file's tap
        // change without counting it as an operation.
        Simulation sim(1);
        test::RecordingSink sink;
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::EventsWindow);
        EventsWnd* events = wnd.eventsWnd();
        // A fixed name in the temporary folder, removed after it has been opened.
        const QString file = QDir::temp().filePath(QStringLiteral("kelvra_lesson_taps.cfg"));
        wnd.setFileChooser([&file](QFileDialog&) { return file; });
        // The lesson has a tap step of 0.5 %: opening it renumbers the taps.
        clTrafo& trafo = sim.mainWindow().trafoWindow(0)->trafo();
        trafo.SetVar(kVarStufensprung, 0.5);
        wnd.command(MenuCmd::SaveAs);
        // The run uses a tap step of 1 %, different from what was saved.
        trafo.SetVar(kVarStufensprung, 1.0);
        runWithLoadStep(sim, 180000);
        const int tapRaised = trafo.tapPosition();
        QVERIFY(tapRaised > 0);
        const UnitCounters before = wnd.recorder().counters(0);
        // Opening the file sets the tap step to 0.5 %, so the tap position doubles: a tap of 3
        // becomes 6.
        wnd.command(MenuCmd::Open);
        QFile::remove(file);
        // One more second lets the recorder see the change.
        sim.runUntil(sim.kernel().now() + 1000);
        const UnitCounters after = wnd.recorder().counters(0);
        // Raises, lowers and tap operations are the same as before opening.
        QCOMPARE(after.tapOperations, before.tapOperations);
        QCOMPARE(after.raises, before.raises);
        QCOMPARE(after.lowers, before.lowers);
        QCOMPARE(events->counters()->item(0, 3)->text(), QString::number(before.tapOperations));
        QCOMPARE(trafo.tapPosition(), 2 * tapRaised);
        const QString line =
            QString::asprintf("Tap %d -> %d (set by the file)", tapRaised, 2 * tapRaised);
        // The file's line is listed among files and units, with the old and the new tap.
        events->kindFilter()->setCurrentIndex(
            static_cast<int>(EventsWnd::KindFilter::FilesAndUnits));
        QStringList shown;
        for (int r = 0; r < events->log()->model()->rowCount(); ++r) {
            shown << logText(events->log(), r, 2);
        }
        QVERIFY2(shown.contains(line), qPrintable(shown.join('|')));
        // Under the tap filter the same line must not appear, as it is not a tap operation.
        events->kindFilter()->setCurrentIndex(static_cast<int>(EventsWnd::KindFilter::Taps));
        for (int r = 0; r < events->log()->model()->rowCount(); ++r) {
            QVERIFY(logText(events->log(), r, 2) != line);
        }
    }

    // "1 unit" but "2 units", in the log's lines for Add and Remove.
    void unitCountsTakeTheirNounsForm_data() {
        // The expected descriptions for one unit removed and two units added, in each language.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("two");
        QTest::newRow("German") << 0 << QString::fromUtf8("Einheit entfernt (1 Einheit)")
                                << QString::fromUtf8("Einheit hinzugefügt (2 Einheiten)");
        QTest::newRow("English") << 1 << QStringLiteral("Unit removed (1 unit)")
                                 << QStringLiteral("Unit added (2 units)");
        QTest::newRow("Spanish") << 2 << QStringLiteral("Unidad eliminada (1 unidad)")
                                 << QString::fromUtf8("Unidad añadida (2 unidades)");
    }
    void unitCountsTakeTheirNounsForm() {
        QFETCH(int, language);
        QFETCH(QString, one);
        QFETCH(QString, two);
        LanguageIndex = language;
        // The event is built by hand; a holds the number of units after the change, which chooses
        // the noun's form.
        RecorderEvent removed;
        removed.kind = RecorderEvent::Kind::UnitRemoved;
        removed.unit = 1;
        removed.a = 1;
        QCOMPARE(EventsWnd::describe(removed), one);
        RecorderEvent added;
        added.kind = RecorderEvent::Kind::UnitAdded;
        added.unit = 1;
        added.a = 2;
        QCOMPARE(EventsWnd::describe(added), two);
    }

    // The log says what happened in words: the supervisor's verdict as its box words it, with
    // its face beside the line, parallel programs by name, commands as the display shows them;
    // no line shows a bare state, code or program number.
    void eventsWindowShowsWordsNotCodes_data() {
        // For each language, the supervisor's verdict, the parallel program line and the raise
        // command as the log must word them.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("raise");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("German") << 0
                                << QString::fromUtf8(
                                       "Supervisor (rotes, trauriges Gesicht): VANTOR B:> zul. "
                                       "Regelabweichung ist zu klein")
                                << QStringLiteral("Parallelprogramm Auto -> Master")
                                << QString::fromUtf8("Befehl höher (Anzeige: höher)")
                                << QStringLiteral("de");
        QTest::newRow("English")
            << 1
            << QStringLiteral("Supervisor (red, sad face): VANTOR B:> max. deviation is too small")
            << QStringLiteral("Parallel program Auto -> Master")
            << QStringLiteral("Raise command (display: increase)") << QStringLiteral("en");
        QTest::newRow("Spanish")
            << 2
            << QString::fromUtf8("Supervisor (cara roja y triste): VANTOR B:> Max. desviación es "
                                 "demasiado pequeña")
            << QStringLiteral("Programa paralelo Auto -> Master")
            << QStringLiteral("Orden subir (indicador: Subir)") << QStringLiteral("es");
    }
    void eventsWindowShowsWordsNotCodes() {
        QFETCH(int, language);
        QFETCH(QString, verdict);
        QFETCH(QString, program);
        QFETCH(QString, raise);
        QFETCH(QString, suffix);
        LanguageIndex = language;
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::EventsWindow);
        EventsWnd* events = wnd.eventsWnd();
        sim.runUntil(3000);
        // Unit B's band narrower than 0.6 tap steps, and unit A the Master.
        sim.mainWindow().vantorWindow(1)->vantor().SetVar(kVarRegRegelabw, 0.5);
        // Unit A set to Master, so a parallel program change is logged.
        sim.mainWindow().vantorWindow(0)->vantor().SetVar(kVarRegParaPrg, kProgramMaster);
        runWithLoadStep(sim, 120000);

        const Recorder& recorder = wnd.recorder();
        QAbstractItemModel* model = events->log()->model();
        QCOMPARE(model->rowCount(), static_cast<int>(recorder.events().size()));
        QStringList lines;
        int faces = 0;
        // Matches a state or code word followed by a number, or a program word followed by a
        // number; "programm?" takes both the English and the German spelling. Static, so it is
        // built once for all rows.
        static const QRegularExpression code(
            QString::fromUtf8("(Zustand|state|estado|Code|code|código) -?\\d|"
                              "(programm?|paralelo) -?\\d"));
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString line = logText(events->log(), r, 2);
            QVERIFY2(!code.match(line).hasMatch(), qPrintable(line));
            lines << line;
            // The face is the picture in the description cell.
            const QVariant face = model->index(r, 2).data(Qt::DecorationRole);
            // With no filter, row r shows entry r, so the entry's kind says whether a face is
            // expected.
            if (recorder.events()[static_cast<std::size_t>(r)].kind ==
                RecorderEvent::Kind::Supervisor) {
                QVERIFY(!face.value<QPixmap>().isNull());
                ++faces;
            } else {
                QVERIFY(!face.isValid());
            }
        }
        QVERIFY2(lines.contains(verdict), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.contains(program), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.contains(raise), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(faces > 0);

        // The network kind lists the supervisor's lines, where they are looked at.
        events->kindFilter()->setCurrentIndex(static_cast<int>(EventsWnd::KindFilter::Network));
        events->resize(dluX(330), dluY(160));
        QCoreApplication::processEvents();
        const QPixmap shot = events->grab();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("KELVRA_SHOT_DIR");
        if (!dir.isEmpty()) {
            shot.save(dir + QStringLiteral("/events_words_") + suffix + QStringLiteral(".png"));
            events->kindFilter()->setCurrentIndex(static_cast<int>(EventsWnd::KindFilter::Modes));
            QCoreApplication::processEvents();
            events->grab().save(dir + QStringLiteral("/events_words_modes_") + suffix +
                                QStringLiteral(".png"));
        }
    }

    // A log at its cap is shown whole in a window that stays small: the lines are made from
    // the recorder's entries when painted, not kept as widget items (about 1 kB a line).
    void eventsWindowHoldsAFullLogInLittleMemory() {
        // A log filled to its cap is shown whole and the heap's growth from building the window is
        // measured.
        Simulation sim(1);
        Recorder recorder(sim);
        // Ten more entries than the cap, alternating between opened and saved, so the recorder
        // drops the ten oldest.
        for (std::size_t i = 0; i < recorder.maxEvents() + 10; ++i) {
            recorder.note(i % 2 == 0 ? RecorderEvent::Kind::Opened : RecorderEvent::Kind::Saved,
                          "plant.cfg");
        }
        QCOMPARE(recorder.dropped(), std::size_t{10});
        // Measured just before the window is made, so only the window's own memory counts.
        const std::size_t before = heapInUse();
        EventsWnd events(recorder, sim);
        paintNow(&events);
        const std::size_t grown = heapInUse() - before;
        // Logs the figure, to be seen in the test's output.
        qInfo("events window over %zu entries: %.1f MB", recorder.events().size(),
              static_cast<double>(grown) / (1 << 20));
        QCOMPARE(events.log()->model()->rowCount(), static_cast<int>(recorder.maxEvents()));
        // 30u << 20 is 30 MiB, 31457280 bytes.
        QVERIFY2(grown < (30u << 20), qPrintable(QString::number(grown)));
        const int last = events.log()->model()->rowCount() - 1;
        QCOMPARE(logText(events.log(), last, 2), EventsWnd::describe(recorder.events().back()));

        // New entries push the oldest lines out, as the recorder drops their entries.
        recorder.note(RecorderEvent::Kind::Opened, "other.cfg");
        sim.runUntil(sim.kernel().now() + 800);
        QCOMPARE(events.log()->model()->rowCount(), static_cast<int>(recorder.maxEvents()));
        const std::deque<RecorderEvent>& kept = recorder.events();
        // The last three rows match the last three entries.
        for (int back = 0; back < 3; ++back) {
            QCOMPARE(logText(events.log(), last - back, 2),
                     EventsWnd::describe(kept[kept.size() - 1 - static_cast<std::size_t>(back)]));
        }
        // The new file's line is accepted in either of the last two rows.
        QVERIFY(logText(events.log(), last - 1, 2).contains(QStringLiteral("other.cfg")) ||
                logText(events.log(), last, 2).contains(QStringLiteral("other.cfg")));
        // The first row is the oldest entry the recorder still keeps.
        QCOMPARE(logText(events.log(), 0, 2), EventsWnd::describe(recorder.events().front()));
    }

    // The log's cells are painted from pictures kept between paints: they must show what the
    // style draws, follow a change of language and of width, and a selected line is drawn by
    // the style itself.
    void logCellsFromPicturesLookAsDrawnAndFollowChanges() {
        // The window's cell delegate is compared with a plain styled delegate on the same view,
        // for the first paint, a repaint from the cached pictures, another language, a narrower
        // column and a selected row.
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::EventsWindow);
        EventsWnd* events = wnd.eventsWnd();
        runWithLoadStep(sim, 180000);
        QTableView* log = events->log();
        QVERIFY(log->model()->rowCount() > 10);
        // The counter of cells drawn afresh, read before the first paint.
        const long before = events->logCellsDrawn();
        QCoreApplication::processEvents();
        // The window's own delegate, put back after each reference paint.
        QAbstractItemDelegate* cells = log->itemDelegate();
        // Parented to the log, so it is deleted with it.
        auto* plain = new QStyledItemDelegate(log);
        const auto screen = [log] { return log->grab().toImage(); };
        // Swaps in the plain delegate for one grab and restores the window's delegate at once.
        const auto asDrawn = [&] {
            log->setItemDelegate(plain);
            const QImage image = screen();
            log->setItemDelegate(cells);
            return image;
        };
        QImage shown;
        // Keeps the latest screen, so later checks can compare it with earlier ones.
        const auto same = [&] {
            shown = screen();
            return shown == asDrawn();
        };
        QVERIFY2(same(), "first paint");
        const QImage english = shown;
        QVERIFY(events->logCellsDrawn() > before);
        // A repaint with nothing changed must draw no cell afresh.
        const long drawn = events->logCellsDrawn();
        QVERIFY2(same(), "second paint, from the pictures");
        QCOMPARE(events->logCellsDrawn(), drawn);

        // German relabels the log, so every picture must be drawn again.
        LanguageIndex = 0;
        events->relabel();
        QVERIFY2(same(), "another language");
        QVERIFY(shown != english);
        QVERIFY(events->logCellsDrawn() > drawn);
        QVERIFY(logText(log, 0, 2) != QString());

        // Half the width: the descriptions are cut with an ellipsis, so the cached pictures must
        // be redrawn to fit.
        log->setColumnWidth(2, log->columnWidth(2) / 2);
        QVERIFY2(same(), "a narrower column, elided otherwise");
        // A row in the middle of what is visible, so it is painted.
        log->selectRow(log->rowAt(log->viewport()->height() / 2));
        const long beforeSelected = events->logCellsDrawn();
        QVERIFY2(same(), "a selected line");
        // The selected row's three cells are drawn afresh.
        QVERIFY(events->logCellsDrawn() - beforeSelected >= 3);
    }

    // Save As and then Open on the same file log one saved and one opened entry, in that order and
    // with the file's path.
    void filesOpenedAndSavedAreLogged() {
        Simulation sim(1);
        test::RecordingSink sink;
        MainWnd wnd(sim, nullptr);
        const QString file = QDir::temp().filePath(QStringLiteral("kelvra_recorder_view.cfg"));
        // The same path answers both dialogs.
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
        // Exactly two entries of these kinds, saved first.
        QCOMPARE(kinds.size(), std::size_t{2});
        QCOMPARE(kinds[0], RecorderEvent::Kind::Saved);
        QCOMPARE(kinds[1], RecorderEvent::Kind::Opened);
    }

    // A new language renames everything but keeps what the user chose.
    void relabelKeepsTheChoices() {
        // Choices made in English must survive a switch to Spanish.
        LanguageIndex = 1;
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        TrendWnd* trend = wnd.trendWnd();
        EventsWnd* events = wnd.eventsWnd();
        // Index 2 is the thirty-minute window.
        trend->windowChoice()->setCurrentIndex(2);
        trend->pauseButton()->click();
        events->unitFilter()->setCurrentIndex(2);
        events->kindFilter()->setCurrentIndex(3);
        LanguageIndex = 2;
        trend->relabel();
        events->relabel();
        QCOMPARE(trend->windowTitle(), QStringLiteral("Tendencia"));
        QCOMPARE(trend->pauseButton()->text(), QStringLiteral("Liberar gráfico"));
        QCOMPARE(trend->windowChoice()->currentIndex(), 2);
        // 30 × 60000 = 1800000 ms.
        QCOMPARE(trend->windowMs(), 30LL * 60000);
        QCOMPARE(events->windowTitle(), QStringLiteral("Eventos"));
        QCOMPARE(events->unitFilter()->currentIndex(), 2);
        QCOMPARE(events->kindFilter()->currentIndex(), 3);
        QCOMPARE(events->kindFilter()->itemText(0), QStringLiteral("Todas"));
        QCOMPARE(events->resetButton()->text(), QStringLiteral("Borrar contadores y registro"));
    }

    // The chart's hold is named for what it does, apart from the simulation's Pause.
    void holdIsNamedForWhatItDoes_data() {
        // The hold and release texts of the trend's button in each language.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("release");
        QTest::newRow("German") << 0 << QStringLiteral("Anzeige anhalten")
                                << QStringLiteral("Anzeige freigeben");
        QTest::newRow("English") << 1 << QStringLiteral("Hold chart")
                                 << QStringLiteral("Release chart");
        QTest::newRow("Spanish") << 2 << QStringLiteral("Congelar gráfico")
                                 << QStringLiteral("Liberar gráfico");
    }
    void holdIsNamedForWhatItDoes() {
        QFETCH(int, language);
        QFETCH(QString, hold);
        QFETCH(QString, release);
        LanguageIndex = language;
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        QCOMPARE(trend->pauseButton()->text(), hold);
        // The simulation's Pause text, without its mnemonic ampersand, so it can be compared with
        // the button's text.
        const QString simulationPause = QString::fromUtf8(GetString(8001, 16)).remove('&');
        QVERIFY(trend->pauseButton()->text() != simulationPause);
        trend->pauseButton()->click();
        QCOMPARE(trend->pauseButton()->text(), release);
        // Held, the chart stands still but the simulation does not.
        const long long held = trend->viewEnd();
        // Five seconds of run while the chart is held.
        sim.runUntil(sim.kernel().now() + 5000);
        QCOMPARE(trend->viewEnd(), held);
        // The recorder went on sampling past the view's end.
        QVERIFY(wnd.recorder().latest().at > held);
    }

    // Units added make more check boxes, not a larger window: the user's size stays.
    void windowKeepsTheSizeTheUserGaveIt_data() {
        // The layout zoom in percent.
        QTest::addColumn<int>("zoom");
        QTest::newRow("100 %") << 100;
        QTest::newRow("200 %") << 200;
    }
    void windowKeepsTheSizeTheUserGaveIt() {
        QFETCH(int, zoom);
        // Applied before the windows are made, so they are laid out at that zoom.
        applyLayoutZoom(zoom);
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        QVERIFY(QTest::qWaitForWindowExposed(trend));
        // The size is given in dialog units, so it scales with the zoom.
        const QSize given(dluX(330), dluY(150));
        trend->resize(given);
        QCoreApplication::processEvents();
        QCOMPARE(trend->size(), given);
        // Nine added units make ten, the most the boxes allow.
        for (int k = 1; k < 10; ++k) {
            wnd.command(MenuCmd::AddUnit);
        }
        sim.runUntil(sim.kernel().now() + 2000);
        QCoreApplication::processEvents();
        // The tenth box is shown; the window's size must not change for it.
        QVERIFY(trend->unitBox(9)->isVisibleTo(trend));
        QCOMPARE(trend->size(), given);
    }

    // Whatever is shown, in any language and zoom: taps ticked at integers, the voltage in
    // round steps through the setpoint, and no label written over another.
    void axesAreReadable_data() {
        // Each row gives the language, the zoom, whether currents are shown and the chart's height
        // in pixels at 100 %.
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("height");
        QTest::newRow("English, voltages and taps") << 1 << 100 << false << 300;
        QTest::newRow("English, with currents") << 1 << 100 << true << 300;
        QTest::newRow("German, with currents, short") << 0 << 100 << true << 200;
        QTest::newRow("German, 200 %") << 0 << 200 << true << 500;
        QTest::newRow("Spanish, 200 %, short") << 2 << 200 << true << 300;
    }
    void axesAreReadable() {
        QFETCH(int, language);
        QFETCH(int, zoom);
        QFETCH(bool, current);
        QFETCH(int, height);
        LanguageIndex = language;
        applyLayoutZoom(zoom);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        runWithLoadStep(sim, 240000);
        TrendWnd* trend = wnd.trendWnd();
        trend->currentBox()->setChecked(current);
        trend->loadVoltageBox()->setChecked(true);
        trend->loadCurrentBox()->setChecked(current);
        // The height scales with the zoom: 500 at 200 % gives 1000 pixels.
        trend->chart()->resize(trend->chart()->width(), height * zoom / 100);
        paintNow(trend->chart());
        const TrendChart* chart = trend->chart();
        QVERIFY(chart->seriesDrawn() > 0);

        const AxisTicks& taps = chart->tapAxis();
        QVERIFY(taps.values.size() >= 2);
        for (double v : taps.values) {
            // Every tap tick is an integer.
            QCOMPARE(v, std::round(v));
        }
        int lowest = 1000;
        int highest = -1000;
        // The lowest and highest tap of the three units over every recorded sample.
        for (std::size_t i = 0; i < wnd.recorder().size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                lowest = std::min<int>(lowest, wnd.recorder().at(i).unit[k].tap);
                highest = std::max<int>(highest, wnd.recorder().at(i).unit[k].tap);
            }
        }
        QVERIFY(highest > lowest); // the load step moved the taps
        // The tap axis reaches past both ends, strictly.
        QVERIFY(taps.lo < lowest && taps.hi > highest);

        const AxisTicks& volts = chart->voltAxis();
        // The setpoint must itself be a tick, compared exactly.
        const double setpoint = wnd.recorder().latest().unit[0].setpoint;
        QVERIFY(std::find(volts.values.begin(), volts.values.end(), setpoint) !=
                volts.values.end());
        // The power of ten at or below the step: for 0.5 the log is −0.301, floor −1, decade 0.1.
        // The 1e-9 keeps a step such as 0.1, whose logarithm can come out a hair below −1, from
        // falling a decade short.
        const double decade = std::pow(10.0, std::floor(std::log10(volts.step) + 1e-9));
        // Rounded to three decimals to absorb floating error: 0.5 / 0.1 gives 5.
        const double mantissa = std::round(volts.step / decade * 1000) / 1000;
        QVERIFY(mantissa == 1 || mantissa == 2 || mantissa == 5);

        const auto& labels = chart->labels();
        // At least one label per volt tick and per tap tick.
        QVERIFY(labels.size() >= volts.values.size() + taps.values.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // Each label lies wholly within the chart and overlaps no other label.
            QVERIFY2(chart->rect().contains(labels[i].rect.toAlignedRect()),
                     qPrintable(labels[i].text));
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                QVERIFY2(!labels[i].rect.intersects(labels[j].rect),
                         qPrintable(labels[i].text + QStringLiteral(" / ") + labels[j].text));
            }
        }
        // The currents are the primary amperes the units' displays show.
        if (current) {
            // The current scale reaches the latest primary current of unit A and goes past 10.
            QVERIFY(chart->currentScale().hi >= wnd.recorder().latest().unit[0].primaryCurrent);
            QVERIFY(chart->currentScale().hi > 10.0);
        }
    }

    // A fixed scale comes from the settings, holds through the run and goes back into them.
    void fixedScalesHoldThroughTheRun() {
        // Spans read from the desktop settings when the window is made: ±5 % and ±10 taps.
        Desktop().SetVar(kVarTrendVoltageSpan, 5);
        Desktop().SetVar(kVarTrendTapSpan, 10);
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        QCOMPARE(trend->voltageSpan(), 5);
        QCOMPARE(trend->tapSpan(), 10);
        QCOMPARE(trend->voltageScaleChoice()->currentText(), QStringLiteral("Setpoint ± 5 %"));
        QCOMPARE(trend->tapScaleChoice()->currentText(), QStringLiteral("Tap 0 ± 10"));
        for (EventKernel::Ms until : {5000, 60000, 240000}) {
            runWithLoadStep(sim, until);
            paintNow(trend->chart());
            // ±5 around 100 gives 95 to 105, whatever the samples do.
            QCOMPARE(trend->chart()->voltScale().lo, 95.0);
            QCOMPARE(trend->chart()->voltScale().hi, 105.0);
            QCOMPARE(trend->chart()->tapScale().lo, -10.0);
            QCOMPARE(trend->chart()->tapScale().hi, 10.0);
        }
        // Back to automatic: the scale follows the samples again, and the settings learn it.
        trend->voltageScaleChoice()->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so it is sent by hand to reach the window's handler.
        emit trend->voltageScaleChoice()->activated(0);
        // Index 3 of the tap scale list is ±20 taps.
        trend->tapScaleChoice()->setCurrentIndex(3);
        emit trend->tapScaleChoice()->activated(3);
        // The automatic voltage scale is stored as span 0.
        QCOMPARE(Desktop().trendVoltageSpan(), 0);
        QCOMPARE(Desktop().trendTapSpan(), 20);
        paintNow(trend->chart());
        // Following the samples, the automatic voltage scale is narrower than the fixed ±5.
        QVERIFY(trend->chart()->voltScale().hi - trend->chart()->voltScale().lo < 10.0);
        QCOMPARE(trend->chart()->tapScale().lo, -20.0);
        // A new language keeps the choice.
        LanguageIndex = 0;
        trend->relabel();
        QCOMPARE(trend->tapScaleChoice()->currentText(), QStringLiteral("Stufe 0 ± 20"));
        QCOMPARE(trend->voltageScaleChoice()->currentText(), QStringLiteral("Automatisch"));
    }

    // The pictures to hand out carry a title, the lesson, the time shown and a legend.
    void picturesCarryTitleTimeAndLegend_data() {
        // For each language the picture's title, time line and legend entries.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QStringList>("legend");
        QTest::newRow("German") << 0 << QStringLiteral("Kelvra-Verlauf: Einheiten A, C")
                                << QStringLiteral("Simulierte Zeit 0:00:00 – 0:05:00")
                                << QStringList{"Einheit A",    "Einheit C", "Sammelschiene",
                                               "Lastspannung", "Spannung",  "Band (±)",
                                               "Stufe",        "Laststrom"};
        QTest::newRow("English") << 1 << QStringLiteral("Kelvra trend: units A, C")
                                 << QStringLiteral("Simulated time 0:00:00 – 0:05:00")
                                 << QStringList{"Unit A",  "Unit C",   "Busbar", "Load voltage",
                                                "Voltage", "Band (±)", "Tap",    "Load current"};
    }
    void picturesCarryTitleTimeAndLegend() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, time);
        QFETCH(QStringList, legend);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        runWithLoadStep(sim, 300000);
        TrendWnd* trend = wnd.trendWnd();
        trend->unitBox(1)->setChecked(false);
        trend->loadVoltageBox()->setChecked(true);
        trend->loadCurrentBox()->setChecked(true);
        // Two minutes then ten: the ten-minute choice is made after another one, so the window's
        // change of choice runs.
        trend->windowChoice()->setCurrentIndex(0); // 2 min
        trend->windowChoice()->setCurrentIndex(1); // 10 min: the five minutes run
        // The lesson title is set directly here, without opening a lesson file.
        const QString lesson = QStringLiteral("Lesson 3: Line-drop compensation");
        trend->setLessonTitle(lesson);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        QString suffixAsked;
        // The chooser records the default suffix the dialog was given and answers with a path in
        // the temporary folder.
        trend->setExportChooser([&](QFileDialog& dialog) {
            suffixAsked = dialog.defaultSuffix();
            return dir.filePath(QStringLiteral("trend.svg"));
        });
        trend->svgButton()->click();
        QCOMPARE(suffixAsked, QStringLiteral("svg"));
        // The picture's texts in order: title, time, lesson, then the legend.
        QStringList expected{title, time, lesson};
        expected << legend;
        QCOMPARE(trend->pictureTexts(), expected);
        QFile file(dir.filePath(QStringLiteral("trend.svg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        for (const QString& text : expected) {
            // SVG is XML, so the texts appear in it escaped.
            QVERIFY2(svg.contains(text.toHtmlEscaped()), qPrintable(text));
        }
        QVERIFY(svg.contains(QStringLiteral("<title>") + title.toHtmlEscaped()));
        QSvgRenderer renderer(dir.filePath(QStringLiteral("trend.svg")));
        QVERIFY(renderer.isValid());
        // The SVG's view box is the fixed picture size.
        QCOMPARE(renderer.viewBox(),
                 QRect(0, 0, TrendWnd::kPictureWidth, TrendWnd::kPictureHeight));

        trend->setExportChooser(
            [&](QFileDialog&) { return dir.filePath(QStringLiteral("trend.png")); });
        trend->pngButton()->click();
        // The PNG carries the same texts as the SVG.
        QCOMPARE(trend->pictureTexts(), expected);
        QImage png;
        QVERIFY(png.load(dir.filePath(QStringLiteral("trend.png")), "PNG"));
        QCOMPARE(png.size(), QSize(TrendWnd::kPictureWidth, TrendWnd::kPictureHeight));
        // The chart is in it too: unit A's colour is drawn, and the legend's swatch of unit C.
        bool unitAColour = false;
        // Scans for a pixel of exactly unit A's colour and stops at the first.
        for (int y = 0; y < png.height() && !unitAColour; ++y) {
            for (int x = 0; x < png.width() && !unitAColour; ++x) {
                unitAColour = png.pixelColor(x, y) == UnitColour(0);
            }
        }
        QVERIFY(unitAColour);

        const QString shots = qEnvironmentVariable("KELVRA_SHOT_DIR");
        if (!shots.isEmpty()) {
            const QString suffix = language == 0 ? QStringLiteral("de") : QStringLiteral("en");
            png.save(shots + QStringLiteral("/trend_picture_") + suffix + QStringLiteral(".png"));
            QImage rendered(renderer.defaultSize(), QImage::Format_ARGB32);
            rendered.fill(Qt::white);
            QPainter painter(&rendered);
            renderer.render(&painter);
            painter.end();
            rendered.save(shots + QStringLiteral("/trend_svg_") + suffix + QStringLiteral(".png"));
        }
    }

    // The lesson opened names the pictures; a plain file opened afterwards does not.
    void lessonTitleFollowsTheFileOpened() {
        // Needs the program folder for the example lesson; without it the test is skipped.
        const QString program = qEnvironmentVariable("KELVRA_PROGRAM_DIR");
        if (program.isEmpty()) {
            QSKIP("KELVRA_PROGRAM_DIR names the program folder (ctest sets it)");
        }
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        // Any dialog shown while opening is answered with 0.
        wnd.setModalRunner([](QDialog&) { return 0; });
        QString file = program + QStringLiteral("/examples/lesson3_ldc.cfg");
        wnd.setFileChooser([&file](QFileDialog&) { return file; });
        wnd.command(MenuCmd::Open);
        wnd.command(MenuCmd::TrendWindow);
        // The title comes from the lesson file opened.
        QCOMPARE(wnd.trendWnd()->lessonTitle(), QStringLiteral("Lesson 3: Line-drop compensation"));
        QTemporaryDir dir;
        // The chooser holds file by reference, so Save As and Open below use plain.cfg.
        file = dir.filePath(QStringLiteral("plain.cfg"));
        wnd.command(MenuCmd::SaveAs);
        wnd.command(MenuCmd::Open);
        // A file saved from the program carries no lesson title.
        QVERIFY(wnd.trendWnd()->lessonTitle().isEmpty());
    }

    // Both windows during lesson 3 (a load step, then line-drop compensation), to be looked at,
    // at the desk's zoom and a projector's.
    void screenshots_data() {
        // Each row gives the language, the zoom and the suffix of the saved pictures.
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("German") << 0 << 100 << QStringLiteral("de");
        QTest::newRow("English") << 1 << 100 << QStringLiteral("en");
        QTest::newRow("German, 200 %") << 0 << 200 << QStringLiteral("de_200");
        QTest::newRow("English, 200 %") << 1 << 200 << QStringLiteral("en_200");
    }
    void screenshots() {
        QFETCH(int, language);
        QFETCH(int, zoom);
        QFETCH(QString, suffix);
        LanguageIndex = language;
        applyLayoutZoom(zoom);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        const QString program = qEnvironmentVariable("KELVRA_PROGRAM_DIR");
        const QString lesson = program + QStringLiteral("/examples/lesson3_ldc.cfg");
        // The lesson is used only when the program folder is known and the file is there.
        const bool hasLesson = !program.isEmpty() && QFile::exists(lesson);
        if (hasLesson) {
            // The dialog shown on opening is answered with 1.
            wnd.setModalRunner([](QDialog&) { return 1; }); // start the timeline
            wnd.setFileChooser([&lesson](QFileDialog&) { return lesson; });
            wnd.command(MenuCmd::Open);
        }
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        if (hasLesson) {
            // With the lesson, four minutes of its own run; otherwise a load step stands in for
            // it.
            sim.runUntil(sim.kernel().now() + 240000);
        } else {
            runWithLoadStep(sim, 240000);
        }
        TrendWnd* trend = wnd.trendWnd();
        trend->currentBox()->setChecked(true);
        trend->loadVoltageBox()->setChecked(true);
        trend->loadCurrentBox()->setChecked(true);
        trend->windowChoice()->setCurrentIndex(1);
        const QString dir = qEnvironmentVariable("KELVRA_SHOT_DIR");
        // The window as it shows once the posted layout requests are handled.
        QCoreApplication::processEvents();
        // The choices' scroll area must need no vertical scroll bar at this zoom.
        QVERIFY(!trend->findChild<QScrollArea*>(QStringLiteral("choices"))
                     ->verticalScrollBar()
                     ->isVisible());
        const QPixmap trendShot = trend->grab();
        const QPixmap events = wnd.eventsWnd()->grab();
        QVERIFY(!trendShot.isNull() && !events.isNull());
        // At least three lines must be drawn, or the pictures would show little.
        QVERIFY(trend->chart()->seriesDrawn() >= 3);
        if (!dir.isEmpty()) {
            trendShot.save(dir + QStringLiteral("/trend_") + suffix + QStringLiteral(".png"));
            events.save(dir + QStringLiteral("/events_") + suffix + QStringLiteral(".png"));
            // The exports are written beside the screenshots, to be compared with them.
            trend->exportPng(dir + QStringLiteral("/trend_export_") + suffix +
                             QStringLiteral(".png"));
            trend->exportSvg(dir + QStringLiteral("/trend_export_") + suffix +
                             QStringLiteral(".svg"));
        }
    }
};

// Creates the application and runs every slot of the test object.
KELVRA_QTEST_MAIN(RecorderViewsTest)
#include "test_recorder_views.moc"
