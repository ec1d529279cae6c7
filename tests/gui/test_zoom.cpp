// SPDX-License-Identifier: MIT
// The projector zoom: the surface laid out anew at 150 % and 200 % (places, sizes, fonts and
// pictures drawn at the new size), its menu entries, keys and Ctrl+wheel, and the setting kept.
#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/displaywnd_view.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/reasoning.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/network/net_panel.h"
#include "kelvra/params/desktop_settings.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/manualdlg_view.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/regulator/vantorpanelwnd_view.h"
#include "kelvra/regulator/vantorwnd_view.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/eventswnd_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/netpanelwnd_view.h"
#include "kelvra/shell/reasoningwnd_view.h"
#include "kelvra/shell/scrollsurface_view.h"
#include "kelvra/supervisor/supervisorwnd_view.h"
#include "kelvra/trafo/trafownd_view.h"
#include "platform/qt/focus_line_edit_view.h"
#include "platform/qt/resource_images_view.h"
#include "tests/support/desktop_fixture_view.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <cmath>

using namespace kelvra;
using kelvra::test::menuAction;

namespace {

// A wheel turned by angle (1/8°) over a widget with the given keys held.
void turnWheel(QWidget* over, int angle, Qt::KeyboardModifiers keys) {
    // The wheel is aimed at the widget's centre; the global position is mapped from that point,
    // and only the vertical angle delta is set, with no pixel delta.
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the caller can read layoutZoom() on the very next line
    // without spinning the event loop.
    QApplication::sendEvent(over, &wheel);
}

// What a user sees of every figure of the surface: its place in the surface and its size.
struct Figures {
    // Each rect is the figure's top-left mapped into the surface's content widget, plus its size,
    // so the numbers describe the layout itself rather than how far the surface happens to be
    // scrolled.
    QList<QRect> rects;
    // Parallel to rects: names[i] labels rects[i] in failure messages.
    QStringList names;
};

// The figures are always added in the same order, so two calls made before and after a zoom change
// can be compared index by index.
Figures surfaceFigures(MainWnd& wnd) {
    Figures f;
    const auto add = [&f, &wnd](const QString& name, const QWidget* w) {
        f.names << name;
        f.rects << QRect(w->mapTo(wnd.surface()->content(), QPoint(0, 0)), w->size());
    };
    add(QStringLiteral("regulator"), wnd.vantorWnd(1));
    add(QStringLiteral("front panel"), wnd.vantorWnd(1)->panel());
    add(QStringLiteral("transformer"), wnd.trafoWnd(1));
    add(QStringLiteral("unit display"), wnd.unitDisplay(1));
    add(QStringLiteral("network display"), wnd.networkDisplay(11));
    add(QStringLiteral("load panel"), wnd.loadPanel());
    add(QStringLiteral("line panel field"), wnd.linePanel()->field(24));
    add(QStringLiteral("line panel bar"), wnd.linePanel()->scrollBar(27));
    return f;
}

} // namespace

// QtTest runs each private slot as a test. initTestCase runs once before all of them, and init and
// cleanup run around every test; a slot with a _data twin runs once per row that the twin adds.
class ZoomTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once: the resources must be loaded before any picture is drawn, and the dialog base
    // units are taken from the dialog font so that dluRect, dluX and dluY below have a base to
    // convert from.
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    // Every test starts with LanguageIndex 1, which the language rows below show to be English.
    // Tests that switch language rely on this reset, and the English menu texts checked elsewhere
    // depend on it.
    void init() { LanguageIndex = 1; }
    // Puts the zoom back to 100, the globals back to their defaults and the stored zoom back to
    // its default, so a test that fails midway at 200 % cannot leak its level into the next test.
    void cleanup() {
        setLayoutZoom(100);
        ResetGlobalSettings();
        Desktop().SetDefault(kVarZoom);
    }

    // --- The surface laid out anew -------------------------------------------------------

    void surfaceScalesByTheFactor_data() {
        // One row per larger level; 100 % is the baseline the test measures first.
        QTest::addColumn<int>("percent");
        QTest::newRow("150 %") << 150;
        QTest::newRow("200 %") << 200;
    }
    void surfaceScalesByTheFactor() {
        QFETCH(int, percent);
        // For example, 150 gives 1.5 and 200 gives 2.0.
        const double factor = percent / 100.0;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        // Opens the manual dialog of unit 0 so that its button, label and own size can be measured
        // before and after the change.
        sim.mainWindow().vantorWindow(0)->command(Cmd::Manual);
        ManualDlg* manual = wnd.vantorWnd(0)->manualDialog();
        QVERIFY(manual != nullptr);
        // Every "before" value is taken at 100 %, before setZoom is called.
        const Figures before = surfaceFigures(wnd);
        const QSize raise = manual->raiseButton()->size();
        const QSize manualSize = manual->size();
        const QSize face = wnd.supervisorWnd()->size();
        const QSize content = wnd.surface()->contentSize();
        const qreal points = wnd.trafoWnd(0)->font().pointSizeF();
        const qreal fieldPoints = wnd.loadPanel()->field(20)->font().pointSizeF();
        const int labelPixels = manual->unitLabel()->font().pixelSize();
        const int textHeight = QFontMetrics(wnd.unitDisplay(0)->font()).height();

        // Applies the new level to the shown window; the checks that follow expect the existing
        // widgets to be relaid in place rather than rebuilt.
        wnd.setZoom(percent);

        QCOMPARE(layoutZoom(), percent);
        const Figures after = surfaceFigures(wnd);
        // Sizes are whole pixels, so one pixel of rounding is allowed. At 150 % a width of 75
        // scales to 112.5, and either 112 or 113 passes.
        const auto near = [factor](int was, int now) {
            return std::abs(was * factor - now) <= 1.0;
        };
        // Checks all four edges of every figure. The failure message prints the old and new
        // rectangles with the figure's name.
        for (qsizetype i = 0; i < before.rects.size(); ++i) {
            const QRect& b = before.rects[i];
            const QRect& a = after.rects[i];
            QVERIFY2(near(b.x(), a.x()) && near(b.y(), a.y()) && near(b.width(), a.width()) &&
                         near(b.height(), a.height()),
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5 became %6,%7 %8x%9")
                                    .arg(before.names[i])
                                    .arg(b.x())
                                    .arg(b.y())
                                    .arg(b.width())
                                    .arg(b.height())
                                    .arg(a.x())
                                    .arg(a.y())
                                    .arg(a.width())
                                    .arg(a.height())));
        }
        // The manual dialog and its button scale as well, not just the surface.
        QVERIFY(near(raise.width(), manual->raiseButton()->width()));
        QVERIFY(near(raise.height(), manual->raiseButton()->height()));
        QVERIFY(near(manualSize.width(), manual->width()));
        QVERIFY(near(face.width(), wnd.supervisorWnd()->width()));
        QVERIFY(near(face.height(), wnd.supervisorWnd()->height()));
        // Only the content height is compared; the width check is left to the figures above.
        QVERIFY(near(content.height(), wnd.surface()->contentSize().height()));
        // Point sizes are reals, so they are expected to scale by exactly the factor, compared
        // with QCOMPARE's fuzzy floating-point equality.
        QCOMPARE(wnd.trafoWnd(0)->font().pointSizeF(), points * factor);
        QCOMPARE(wnd.unitDisplay(1)->font().pointSizeF(), points * factor);
        QCOMPARE(wnd.loadPanel()->field(20)->font().pointSizeF(), fieldPoints * factor);
        QCOMPARE(wnd.font().pointSizeF(), points * factor);
        // This label's font has a pixel size, which is a whole number, so it gets the same
        // one-pixel tolerance as the geometry.
        QVERIFY(near(labelPixels, manual->unitLabel()->font().pixelSize()));
        // The text grows with its font, not merely with its box.
        QVERIFY(QFontMetrics(wnd.unitDisplay(0)->font()).height() >= textHeight * factor - 2);

        // A unit added at the new zoom takes the row it would have had.
        wnd.command(702);
        // dluRect follows the current level (at 150 % dluX(50) is 150, as the settings test
        // shows), so the fourth unit, index 3, must land exactly where the scaled layout puts it.
        QCOMPARE(wnd.vantorWnd(3)->geometry(), dluRect(10, 170, 50, 45));
        QCOMPARE(wnd.vantorWnd(3)->font().pointSizeF(), points * factor);

        // Back at 100 %, everything stands where it stood.
        wnd.setZoom(100);
        // At 100 % the comparison is exact, with no tolerance: rounding at 150 % or 200 % must not
        // pile up across the round trip.
        const Figures again = surfaceFigures(wnd);
        QCOMPARE(again.rects, before.rects);
        QCOMPARE(manual->raiseButton()->size(), raise);
        QCOMPARE(manual->unitLabel()->font().pixelSize(), labelPixels);
        QCOMPARE(wnd.trafoWnd(0)->font().pointSizeF(), points);
    }

    // The pictures are drawn from their SVG at the new size: the grabbed transformer shows
    // exactly the tap changer rendered at 200 × 110, not the 100 × 55 picture magnified.
    void picturesAreDrawnAtTheNewSize() {
        // The level is set before the window is shown; grab() renders the widget regardless.
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        wnd.setZoom(200);
        TrafoWnd* trafo = wnd.trafoWnd(0);
        const QImage shown = trafo->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shown.devicePixelRatio();
        // A device pixel ratio of 1 makes grabbed pixels match widget coordinates one to one,
        // which the exact pixel comparison below depends on.
        QCOMPARE(ratio, 1.0);
        // The compared region is 200 wide and centred. For a hypothetical 240-wide window, x =
        // (240 - 200) / 2 = 20. Only the top 100 rows are used, even though the picture is drawn
        // 110 tall, so the text beneath stays out of it.
        const QRect picture((trafo->width() - 200) / 2, 0, 200, 100); // above the text
        QImage expected(trafo->size(), QImage::Format_RGB32);
        // The reference starts from the same uniform grey (128, 128, 128) that the comparison
        // expects behind the picture.
        expected.fill(QColor(128, 128, 128));
        {
            QPainter p(&expected);
            // Renders the same picture straight at 200 × 110, which is what the window is expected
            // to have done.
            DrawImage(p, QStringLiteral("160"), picture.x(), 0, 200, 110);
        }
        // Pixel-exact: any resampling of a smaller picture would change some pixels.
        QCOMPARE(shown.copy(picture), expected.copy(picture));

        // Builds the rejected alternative: the 100 × 55 pixmap smoothly stretched to twice its
        // size.
        QImage magnified(trafo->size(), QImage::Format_RGB32);
        magnified.fill(QColor(128, 128, 128));
        {
            QPainter p(&magnified);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(QRect(picture.x(), 0, 200, 110),
                         ImagePixmap(QStringLiteral("160"), 100, 55, 1.0));
        }
        // If the window had merely magnified the small picture, this region would match the
        // stretched one; it has to differ.
        QVERIFY(shown.copy(picture) != magnified.copy(picture));

        // The regulator's front panel likewise, at 132 × 122.
        VantorPanelWnd* panel = wnd.vantorWnd(0)->panel();
        // An exact size at 200 %, with no tolerance.
        QCOMPARE(panel->size(), QSize(132, 122));
    }

    // --- Menu, keys and wheel ------------------------------------------------------------

    void viewMenuOffersTheLevels_data() {
        // Each row gives a language index and the five expected texts: three fixed levels, then
        // zoom in and zoom out.
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("German") << 0
                                << QStringList{"Zoom &100 %", "Zoom 1&50 %", "Zoom &200 %",
                                               QString::fromUtf8("Ver&größern"), "Ver&kleinern"};
        QTest::newRow("English") << 1
                                 << QStringList{"Zoom &100 %", "Zoom 1&50 %", "Zoom &200 %",
                                                "Zoom &in", "Zoom &out"};
        QTest::newRow("Spanish") << 2
                                 << QStringList{"Zoom &100 %", "Zoom 1&50 %", "Zoom &200 %",
                                                "&Ampliar", "&Reducir"};
    }
    void viewMenuOffersTheLevels() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        for (int i = 0; i < texts.size(); ++i) {
            // Assumes the five command ids are consecutive from kZoom100, in the same order as the
            // texts.
            QAction* action = menuAction(wnd, MainWnd::kZoom100 + i);
            QVERIFY(action != nullptr);
            QCOMPARE(action->text(), texts[i]);
        }
        // A fresh window starts with 100 % checked, since cleanup reset the level.
        QVERIFY(menuAction(wnd, MainWnd::kZoom100)->isChecked());
        menuAction(wnd, MainWnd::kZoom200)->trigger();
        QCOMPARE(layoutZoom(), 200);
        QVERIFY(menuAction(wnd, MainWnd::kZoom200)->isChecked());
        // The level entries behave as a group: checking 200 % unchecks 100 %.
        QVERIFY(!menuAction(wnd, MainWnd::kZoom100)->isChecked());
        // Zooming out steps one level down, from 200 to 150, and moves the check with it.
        menuAction(wnd, MainWnd::kZoomOut)->trigger();
        QCOMPARE(layoutZoom(), 150);
        QVERIFY(menuAction(wnd, MainWnd::kZoom150)->isChecked());
        // The menus rebuilt for a language keep the check where it was.
        wnd.setModalRunner([](QDialog&) { return 0; });
        wnd.command(801);
        QVERIFY(menuAction(wnd, MainWnd::kZoom150)->isChecked());
    }

    // Key presses step through the levels, clamp at both ends and store the result in the desktop
    // settings.
    void keysStepThroughTheLevels() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        // The window must be active, not just exposed, for key shortcuts to reach it.
        QVERIFY(QTest::qWaitForWindowActive(&wnd));
        wnd.trafoWnd(0)->setFocus();
        // Each step gives the key pressed with Ctrl and the level expected afterwards. Plus at 200
        // stays at 200, Minus at 100 stays at 100, 0 returns to 100, and Equal (Plus without
        // Shift) steps up like Plus.
        const struct {
            Qt::Key key;
            int zoom;
        } steps[] = {{Qt::Key_Plus, 150},  {Qt::Key_Plus, 200}, {Qt::Key_Plus, 200},
                     {Qt::Key_Minus, 150}, {Qt::Key_0, 100},    {Qt::Key_Minus, 100},
                     {Qt::Key_Equal, 150}};
        for (const auto& step : steps) {
            // The key goes to whichever widget really has focus, so it is resolved as a user's key
            // press would be.
            QTest::keyClick(QApplication::focusWidget(), step.key, Qt::ControlModifier);
            QCOMPARE(layoutZoom(), step.zoom);
        }
        // Every change is written to the setting at once; the last step left 150.
        QCOMPARE(Desktop().zoom(), 150);
    }

    // Ctrl+wheel zooms over any part of the surface, steps one level per notch, clamps at the ends
    // and leaves plain scrolling alone.
    void ctrlWheelOverTheSurfaceSteps() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        // Recorded before any turning, for the plain-scroll check at the end.
        const int scrolled = wnd.surface()->verticalScrollBar()->value();
        // 120 eighths of a degree is one standard wheel notch, so one step up.
        turnWheel(wnd.trafoWnd(0), 120, Qt::ControlModifier);
        QCOMPARE(layoutZoom(), 150);
        // Over a scroll bar inside the load panel, Ctrl+wheel still zooms rather than scrolls.
        turnWheel(wnd.loadPanel()->scrollBar(26), 120, Qt::ControlModifier);
        QCOMPARE(layoutZoom(), 200);
        turnWheel(wnd.surface()->viewport(), 120, Qt::ControlModifier);
        QCOMPARE(layoutZoom(), 200); // the largest stays
        turnWheel(wnd.unitDisplay(0), -120, Qt::ControlModifier);
        QCOMPARE(layoutZoom(), 150);
        // A touchpad's small turns add up to one notch.
        turnWheel(wnd.trafoWnd(0), -60, Qt::ControlModifier);
        // Half a notch does nothing yet; the second half below completes the step.
        QCOMPARE(layoutZoom(), 150);
        turnWheel(wnd.trafoWnd(0), -60, Qt::ControlModifier);
        QCOMPARE(layoutZoom(), 100);
        // Without Ctrl the wheel scrolls as before; over the menu bar it does not zoom.
        turnWheel(wnd.trafoWnd(0), -120, Qt::NoModifier);
        QCOMPARE(layoutZoom(), 100);
        // Turning down without Ctrl may scroll the surface down or leave it in place, but never
        // moves it back up.
        QVERIFY(wnd.surface()->verticalScrollBar()->value() >= scrolled);
        // The menu bar lies outside the surface, so Ctrl+wheel there leaves the level unchanged.
        turnWheel(wnd.menuBar(), 120, Qt::ControlModifier);
        QCOMPARE(layoutZoom(), 100);
    }

    // --- The setting ---------------------------------------------------------------------

    // The level chosen is what KELVRA.INI receives, and a main window made after reading it
    // comes up at that level.
    void levelGoesIntoTheSettingsFileAndBack() {
        // A temporary folder keeps this file apart from any real settings.
        test::TempDir dir;
        const std::string ini = dir.file("KELVRA.INI");
        {
            Simulation sim(3);
            MainWnd wnd(sim, nullptr);
            wnd.command(MainWnd::kZoom150);
            // Both write to the same file, and 0 means success. The window is dropped at the end
            // of the block, before the file is read.
            QCOMPARE(Inits().WriteAll(nullptr, ini), 0);
            QCOMPARE(Desktop().WriteAll(nullptr, ini), 0);
        }
        QFile file(QString::fromStdString(ini));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared byte for byte, including the CRLF line ends and the key order
        // of the one section.
        QCOMPARE(file.readAll(), QByteArray("[Internals]\r\nLanguage=1\r\nHelpSystem=0\r\n"
                                            "Zoom=150\r\nTrendVoltageSpan=0\r\n"
                                            "TrendTapSpan=0\r\nFitToScreen=0\r\n"));
        // Clears both the live level and the stored one, so the value read back can only have come
        // from the file.
        setLayoutZoom(100);
        Desktop().SetDefault(kVarZoom);
        QCOMPARE(Desktop().zoom(), 100);
        QCOMPARE(Desktop().ReadAll(nullptr, ini), 0);
        QCOMPARE(Desktop().zoom(), 150);
        // The level has to be applied before the window is built, since the window lays itself out
        // at that point.
        setLayoutZoom(Desktop().zoom());
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QCOMPARE(wnd.trafoWnd(0)->size(), QSize(dluX(50), dluY(43)));
        // 50 dialog units wide becomes 150 pixels at 150 %, which shows that the dlu helpers
        // follow the level.
        QCOMPARE(wnd.trafoWnd(0)->width(), 150);
        QVERIFY(menuAction(wnd, MainWnd::kZoom150)->isChecked());
    }

    // --- Nothing under the supervisor ----------------------------------------------------

    // Ten units, every level, the whole scroll range both ways, in a window that scrolls and in
    // one of the size it opens at: the supervisor's frame meets no unit window, display, panel,
    // bar or menu that is in sight.
    void supervisorCoversNothing_data() {
        // Two rows per level in kZoomLevels: the window at its opening size and the window shrunk.
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("small");
        for (int level : kZoomLevels) {
            QTest::addRow("%d %% opened", level) << level << false;
            QTest::addRow("%d %% small", level) << level << true;
        }
    }
    void supervisorCoversNothing() {
        QFETCH(int, percent);
        QFETCH(bool, small);
        // Ten units give a surface taller than the screen, so there is always something to scroll.
        Simulation sim(10);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        wnd.placeSupervisor();
        wnd.supervisorWnd()->show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        wnd.setZoom(percent);
        if (small) {
            // Shrunk to its minimum size hint, but never below 300 × 300.
            wnd.resize(wnd.minimumSizeHint().expandedTo(QSize(300, 300)));
        }
        // Lets the resize and the relayout take effect before the scroll ranges are read.
        QCoreApplication::processEvents();
        ScrollSurface* surface = wnd.surface();
        QScrollBar* across = surface->horizontalScrollBar();
        QScrollBar* down = surface->verticalScrollBar();
        QVERIFY(down->maximum() > 0); // ten units never fit the offscreen screen

        // Everything inside the scrolled surface that the supervisor must not hide once scrolled
        // into view.
        QList<const QWidget*> figures;
        for (int i = 0; i < 10; ++i) {
            figures << wnd.vantorWnd(i) << wnd.trafoWnd(i) << wnd.unitDisplay(i);
        }
        for (int id : {10, 11, 12}) {
            figures << wnd.networkDisplay(id);
        }
        figures << wnd.loadPanel() << wnd.linePanel();
        // Parts of the window frame, checked whole whenever they are visible.
        const QList<const QWidget*> frame = {wnd.menuBar(), wnd.timeToolBar(), wnd.statusBar(),
                                             across, down};
        // Screen rectangle of a widget, so that it can be compared with the supervisor's frame, a
        // separate top-level window.
        const auto globalRect = [](const QWidget* w) {
            return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        };
        // Scrolls to (x, y), then names the first overlap it finds, or returns an empty string if
        // there is none. The viewport as a whole is tested first.
        const auto check = [&](int x, int y) -> QString {
            across->setValue(x);
            down->setValue(y);
            const QRect face = wnd.supervisorWnd()->frameGeometry();
            const QRect view = globalRect(surface->viewport());
            if (face.intersects(view)) {
                return QStringLiteral("the surface at scroll %1,%2").arg(x).arg(y);
            }
            for (const QWidget* w : figures) {
                // Only the part of a figure that lies inside the viewport counts; parts scrolled
                // out of sight may sit under the supervisor.
                const QRect shown = globalRect(w) & view;
                if (!shown.isEmpty() && face.intersects(shown)) {
                    return QStringLiteral("%1 at scroll %2,%3")
                        .arg(QString::fromLatin1(w->metaObject()->className()))
                        .arg(x)
                        .arg(y);
                }
            }
            for (const QWidget* w : frame) {
                if (w->isVisible() && face.intersects(globalRect(w))) {
                    return QString::fromLatin1(w->metaObject()->className());
                }
            }
            return QString();
        };
        // Walks the vertical range in line steps at both horizontal extremes, then the horizontal
        // range at both vertical extremes.
        for (int y = 0; y <= down->maximum(); y += ScrollSurface::kLineStep) {
            for (int x : {0, across->maximum()}) {
                const QString covered = check(x, y);
                QVERIFY2(covered.isEmpty(), qPrintable(covered));
            }
        }
        for (int x = 0; x <= across->maximum(); x += ScrollSurface::kLineStep) {
            for (int y : {0, down->maximum()}) {
                const QString covered = check(x, y);
                QVERIFY2(covered.isEmpty(), qPrintable(covered));
            }
        }
        // Moved, the main window takes the supervisor along.
        wnd.move(wnd.pos() + QPoint(37, 23));
        QCoreApplication::processEvents();
        QCOMPARE(check(0, 0), QString());
        // The bay's geometry is in its parent's coordinates, so the supervisor's global top-left
        // is mapped into that parent before the test.
        QVERIFY(wnd.supervisorBay()->geometry().contains(
            wnd.supervisorBay()->parentWidget()->mapFromGlobal(
                wnd.supervisorWnd()->frameGeometry().topLeft())));
    }

    // --- The window's size ---------------------------------------------------------------

    // Three units fit the screen: the window opens showing all of them, nothing to scroll.
    void opensShowingEveryUnit() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        // A short wait lets the window settle into its final size before it is measured.
        QTest::qWait(50);
        const QSize available = wnd.screen()->availableGeometry().size();
        QVERIFY(wnd.wholeSize().width() <= available.width());
        QVERIFY(wnd.wholeSize().height() <= available.height());
        // The window takes exactly the size of its whole content, so both scroll ranges are empty.
        QCOMPARE(wnd.size(), wnd.wholeSize());
        QCOMPARE(wnd.surface()->verticalScrollBar()->maximum(), 0);
        QCOMPARE(wnd.surface()->horizontalScrollBar()->maximum(), 0);
    }

    // Fit to screen takes the largest level that still shows everything, sits in the View
    // menu beside the levels, and is kept until a level is chosen by hand.
    void fitToScreenTakesTheLargestLevelThatShowsAll_data() {
        // Each row gives a unit count and the level to start from; fitting has to move both up and
        // down.
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("from");
        QTest::newRow("one unit from 200 %") << 1 << 200;
        QTest::newRow("three units from 100 %") << 3 << 100;
        QTest::newRow("ten units from 150 %") << 10 << 150;
    }
    void fitToScreenTakesTheLargestLevelThatShowsAll() {
        QFETCH(int, units);
        QFETCH(int, from);
        Simulation sim(units);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        wnd.setZoom(from);
        QAction* fit = menuAction(wnd, MainWnd::kZoomFit);
        QVERIFY(fit != nullptr);
        // English text, because init selected language 1.
        QCOMPARE(fit->text(), QStringLiteral("&Fit to screen"));
        // Fit to screen starts unchecked, since cleanup reset the setting.
        QVERIFY(!fit->isChecked());
        fit->trigger();
        QCoreApplication::processEvents();
        const QSize available = wnd.screen()->availableGeometry().size();
        const int level = layoutZoom();
        const QSize whole = wnd.wholeSize();
        const bool fits =
            whole.width() <= available.width() && whole.height() <= available.height();
        // When the content fits, the window shows all of it with no scrolling; when nothing fits,
        // the smallest level is chosen.
        if (fits) {
            QCOMPARE(wnd.size(), whole);
            QCOMPARE(wnd.surface()->verticalScrollBar()->maximum(), 0);
            QCOMPARE(wnd.surface()->horizontalScrollBar()->maximum(), 0);
        } else {
            QCOMPARE(level, kZoomLevels.front()); // nothing fits: the smallest
        }
        if (level != kZoomLevels.back()) {
            // The next level would not show it all.
            const int next = StepZoomLevel(level, 1);
            // Estimates the next level by proportion. For example, content 900 wide at 100 % would
            // be 1350 at 150 %, and that must overflow the screen in width or height.
            QVERIFY(whole.width() * next / level > available.width() ||
                    whole.height() * next / level > available.height());
        }
        // When the content fits, the frame's right edge stays inside the available screen area.
        QVERIFY(wnd.frameGeometry().right() < wnd.screen()->availableGeometry().right() + 1 ||
                !fits);
        QVERIFY(Desktop().fitToScreen());
        QVERIFY(fit->isChecked());
        QCOMPARE(Desktop().zoom(), level);
        // Choosing a level by hand clears both the setting and the check.
        menuAction(wnd, MainWnd::kZoom150)->trigger();
        QVERIFY(!Desktop().fitToScreen());
        QVERIFY(!fit->isChecked());
    }

    // The entry's text in every language, with its own mnemonic in the View menu.
    void fitToScreenEntryHasItsOwnMnemonic_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << 0 << QStringLiteral("&An Bildschirm anpassen");
        QTest::newRow("English") << 1 << QStringLiteral("&Fit to screen");
        QTest::newRow("Spanish") << 2 << QStringLiteral("Ajustar a la &pantalla");
    }
    void fitToScreenEntryHasItsOwnMnemonic() {
        QFETCH(int, language);
        QFETCH(QString, text);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QAction* fit = menuAction(wnd, MainWnd::kZoomFit);
        QVERIFY(fit != nullptr);
        QCOMPARE(fit->text(), text);
        // The Alt+letter sequence that this entry's & marks.
        const QKeySequence mine = QKeySequence::mnemonic(text);
        QMenu* view = nullptr;
        // Finds the top-level menu that holds the entry, without assuming which position it has in
        // the menu bar.
        for (QAction* top : wnd.menuBar()->actions()) {
            if (top->menu() != nullptr && top->menu()->actions().contains(fit)) {
                view = top->menu();
            }
        }
        QVERIFY(view != nullptr);
        const QList<QAction*> entries = view->actions();
        for (QAction* other : entries) {
            if (other != fit && !other->isSeparator()) {
                // Separators are skipped because they have no text; every other entry must use a
                // different letter.
                QVERIFY2(QKeySequence::mnemonic(other->text()) != mine, qPrintable(other->text()));
            }
        }
        // Just after the three levels.
        QCOMPARE(entries.indexOf(fit), entries.indexOf(menuAction(wnd, MainWnd::kZoom200)) + 1);
    }

    // The desktop and the recorder windows at 100 % and 200 % in German and English: the
    // lists of the events window hold their longest entries at every level, the reasoning
    // window keeps its scale; with KELVRA_SHOT_DIR set, the pictures to look at.
    void windowsAtTheLevels_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("percent");
        // Four rows: German and English, each at 100 % and 200 %.
        for (int language : {0, 1}) {
            for (int percent : {100, 200}) {
                QTest::addRow("%s %d %%", language == 0 ? "de" : "en", percent)
                    << language << percent;
            }
        }
    }
    void windowsAtTheLevels() {
        QFETCH(int, language);
        QFETCH(int, percent);
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        wnd.placeSupervisor();
        wnd.supervisorWnd()->show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        wnd.setZoom(percent);
        wnd.command(MenuCmd::EventsWindow);
        wnd.command(MenuCmd::ReasoningWindow);
        // Runs the simulation to just before 10000, edits two load panel fields at exactly 10000,
        // then runs on to 40000 so the events lists fill with entries.
        sim.runUntil(9999);
        sim.deliverInstant(10000, [&sim] {
            sim.loadPanel().editField(NetPanel::Value1, "900");
            sim.loadPanel().editField(NetPanel::Value2, "-600");
            return true;
        });
        sim.runUntil(40000);
        // Sized to its own hint, so each list's width comes from the layout at this level and in
        // this language.
        wnd.eventsWnd()->resize(wnd.eventsWnd()->sizeHint());
        QCoreApplication::processEvents();
        for (QComboBox* list : {wnd.eventsWnd()->unitFilter(), wnd.eventsWnd()->kindFilter()}) {
            // Each list is at least as wide as its own hint, so its longest entry is not cut off.
            QVERIFY(list->width() >= list->sizeHint().width());
        }
        // grab() renders the window first, so the panel has drawn its scale at the current level
        // before scaleDrawn() is read.
        const QPixmap reasoning = wnd.reasoningWnd()->grab();
        QCOMPARE(wnd.reasoningWnd()->panel()->scaleDrawn().reach, kDeviationScaleBands);
        // Pictures are saved only when the variable is set; the test passes either way.
        const QString dir = qEnvironmentVariable("KELVRA_SHOT_DIR");
        if (!dir.isEmpty()) {
            const QString tag =
                QStringLiteral("_%1_%2.png")
                    .arg(language == 0 ? QStringLiteral("de") : QStringLiteral("en"))
                    .arg(percent);
            wnd.grabWithSupervisor().save(dir + QStringLiteral("/desktop") + tag);
            reasoning.save(dir + QStringLiteral("/reasoning") + tag);
            wnd.eventsWnd()->grab().save(dir + QStringLiteral("/events") + tag);
        }
    }
};

// Provides main() for this test class; the moc file included after it carries the Q_OBJECT code.
KELVRA_QTEST_MAIN(ZoomTest)
#include "test_zoom.moc"
