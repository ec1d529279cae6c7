// SPDX-License-Identifier: MIT
// The reasoning window, the panel menu's ways into the recorder windows, and the exports of the
// trend and the log: what they show comes from the models, what they write is what kelvra-sim
// writes, and a file that cannot be written is said so in the current language.
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/reasoning.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/network/net_panel.h"
#include "kelvra/params/counted_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/vantorpanelwnd_view.h"
#include "kelvra/regulator/vantorwnd_view.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/eventswnd_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/reasoningwnd_view.h"
#include "kelvra/shell/recorderview_common_view.h"
#include "kelvra/shell/trendwnd_view.h"
#include "tests/support/desktop_fixture_view.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace kelvra;
using kelvra::test::menuAction;
using kelvra::test::runWithLoadStep;

namespace {

// The text of a cell of the events window's log.
QString logText(QTableView* log, int row, int column) {
    return log->model()->index(row, column).data().toString();
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace

class InsightViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    void init() { LanguageIndex = 1; }
    void cleanup() { ResetGlobalSettings(); }

    // The View menu gains Reasoning after Trend and Events; the panel menu keeps its entries
    // and ids and gains the three windows of its own unit.
    void menusReachTheWindowsOfAUnit() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QAction* reasoning = menuAction(wnd, MenuCmd::ReasoningWindow);
        QVERIFY(reasoning != nullptr);
        QCOMPARE(reasoning->text(), QStringLiteral("&Reasoning..."));
        QList<QAction*> view;
        for (QAction* top : wnd.menuBar()->actions()) {
            if (top->menu() != nullptr && top->menu()->actions().contains(reasoning)) {
                view = top->menu()->actions();
            }
        }
        // The three windows come first; the zoom's entries follow them.
        QVERIFY(view.size() >= 3);
        QCOMPARE(view.at(0)->data().toInt(), MenuCmd::TrendWindow);
        QCOMPARE(view.at(2), reasoning);
        reasoning->trigger();
        QVERIFY(wnd.reasoningWnd() != nullptr && wnd.reasoningWnd()->isVisible());

        QMenu* menu = wnd.vantorWnd(2)->panel()->buildMenu(&wnd);
        QList<int> ids;
        for (QAction* action : menu->actions()) {
            ids << (action->isSeparator() ? 0 : action->data().toInt());
        }
        QList<int> expected;
        for (const MenuItem& item : panelMenu()) {
            expected << item.id;
        }
        expected << 0 << kPanelTrend << kPanelEvents << kPanelReasoning;
        QCOMPARE(ids, expected);

        const auto choose = [menu](int id) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->data().toInt() == id) {
                    action->trigger();
                }
            }
        };
        choose(kPanelReasoning);
        QCOMPARE(wnd.reasoningWnd()->unit(), 2);
        choose(kPanelTrend);
        QVERIFY(wnd.trendWnd() != nullptr && wnd.trendWnd()->isVisible());
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(wnd.trendWnd()->unitChosen(k), k == 2);
        }
        choose(kPanelEvents);
        QVERIFY(wnd.eventsWnd() != nullptr && wnd.eventsWnd()->isVisible());
        QCOMPARE(wnd.eventsWnd()->unitFilter()->currentIndex(), 3);
        delete menu;
    }

    // Every new entry of the panel menu has a mnemonic in every language, no two entries share
    // a letter, and none takes the first letter of an entry of the regulator's own.
    void panelMenuMnemonicsAreUnique_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Spanish") << 2;
    }
    void panelMenuMnemonicsAreUnique() {
        QFETCH(int, language);
        LanguageIndex = language;
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        QMenu* menu = wnd.vantorWnd(0)->panel()->buildMenu(&wnd);
        QSet<QChar> taken;
        QSet<QChar> initials;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const QString text = action->text();
            const int id = action->data().toInt();
            const QKeySequence mnemonic = QKeySequence::mnemonic(text);
            const bool added = id == kPanelTrend || id == kPanelEvents || id == kPanelReasoning;
            if (!added) {
                initials << text.at(0).toUpper();
                QVERIFY2(text == QString::fromUtf8([&] {
                             for (const MenuItem& item : panelMenu()) {
                                 if (item.id == id) {
                                     return item.text;
                                 }
                             }
                             return "";
                         }()),
                         qPrintable(text)); // the regulator's own texts as they are
            }
            if (mnemonic.isEmpty()) {
                QVERIFY2(!added, qPrintable(text));
                continue;
            }
            const QChar key = QChar(mnemonic[0].key()).toUpper();
            QVERIFY2(!taken.contains(key), qPrintable(text));
            taken << key;
        }
        QCOMPARE(taken.size() >= 3, true);
        for (QAction* action : menu->actions()) {
            const int id = action->data().toInt();
            if (id == kPanelTrend || id == kPanelEvents || id == kPanelReasoning) {
                const QChar key = QChar(QKeySequence::mnemonic(action->text())[0].key()).toUpper();
                QVERIFY2(!initials.contains(key), qPrintable(action->text()));
            }
        }
        delete menu;
    }

    // What the window paints is the regulator's own step, in each language.
    void reasoningShowsTheStep_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("German") << 0 << QStringLiteral("Gemessene Spannung") << "de";
        QTest::newRow("English") << 1 << QStringLiteral("Measured voltage") << "en";
        QTest::newRow("Spanish") << 2 << QStringLiteral("Tensión medida") << "es";
    }
    void reasoningShowsTheStep() {
        QFETCH(int, language);
        QFETCH(QString, measured);
        QFETCH(QString, suffix);
        LanguageIndex = language;
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::ReasoningWindow);
        ReasoningWnd* reasoning = wnd.reasoningWnd();
        QCOMPARE(reasoning->unitChoice()->count(), 2);
        reasoning->setUnit(1);
        // Stop while the integrator is filling: between the load step and the first command.
        sim.runUntil(9999);
        sim.deliverInstant(10000, [&sim] {
            sim.loadPanel().editField(NetPanel::Value1, "120");
            sim.loadPanel().editField(NetPanel::Value2, "-60");
            return true;
        });
        RegulatorReasoning why;
        for (EventKernel::Ms t = 10000; t < 60000 && !(why.progress > 0.2); t += 100) {
            sim.runUntil(t);
            why = ExplainRegulator(sim, 1);
        }
        QVERIFY(why.progress > 0.0 && why.progress < 1.0);
        QVERIFY(why.msLeft.has_value());
        const QPixmap shot = reasoning->grab();
        QVERIFY(!shot.isNull());
        const QStringList& lines = reasoning->panel()->lines();
        QCOMPARE(lines.value(0),
                 measured + QStringLiteral(": ") + QString::asprintf("%.2f %%", why.step.voltage));
        QCOMPARE(reasoning->panel()->progressDrawn(), why.progress);
        const QString next =
            QString::asprintf(GetString(8004, 22), static_cast<double>(*why.msLeft) / 1000.0,
                              CountedText(*why.stepsLeft, CountedNoun::Step).c_str());
        QVERIFY2(lines.join('\n').contains(next), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(QString::fromUtf8(GetString(8027, 15)))); // integrating
        if (!qEnvironmentVariable("KELVRA_SHOT_DIR").isEmpty()) {
            shot.save(qEnvironmentVariable("KELVRA_SHOT_DIR") + QStringLiteral("/reasoning_") +
                      suffix + QStringLiteral("_integrating.png"));
        }

        // A new language renames it all and keeps the unit.
        LanguageIndex = (language + 1) % 3;
        reasoning->relabel();
        QCOMPARE(reasoning->windowTitle(), QString::fromUtf8(GetString(8001, 15)));
        QCOMPARE(reasoning->unit(), 1);

        const QString dir = qEnvironmentVariable("KELVRA_SHOT_DIR");
        if (!dir.isEmpty()) {
            LanguageIndex = language;
            reasoning->relabel();
            wnd.command(MenuCmd::TrendWindow);
            wnd.command(MenuCmd::EventsWindow);
            runWithLoadStep(sim, 200000);
            reasoning->grab().save(dir + QStringLiteral("/reasoning_") + suffix + ".png");
            wnd.trendWnd()->relabel();
            wnd.eventsWnd()->relabel();
            wnd.trendWnd()->grab().save(dir + QStringLiteral("/trend_") + suffix + ".png");
            wnd.eventsWnd()->grab().save(dir + QStringLiteral("/events_") + suffix + ".png");
        }
    }

    // The panel lays its texts out once and writes them from then on: a panel that has written
    // them in one language must, after a switch, look as a new panel does in the other, and
    // as the same panel does on its next paint.
    void reasoningTextsLaidOutOnceFollowTheLanguage() {
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::ReasoningWindow);
        ReasoningWnd* reasoning = wnd.reasoningWnd();
        reasoning->setUnit(1);
        runWithLoadStep(sim, 30000);
        const auto shot = [](ReasoningWnd& window) {
            window.layout()->activate();
            return window.panel()->grab().toImage();
        };
        const QImage english = shot(*reasoning);
        QCOMPARE(shot(*reasoning), english);
        const QStringList englishLines = reasoning->panel()->lines();

        LanguageIndex = 0;
        reasoning->relabel();
        const QImage german = shot(*reasoning);
        QVERIFY(german != english);
        QVERIFY(reasoning->panel()->lines() != englishLines);
        ReasoningWnd fresh(sim);
        fresh.resize(reasoning->size());
        fresh.setUnit(1);
        const QImage freshGerman = shot(fresh);
        QCOMPARE(fresh.panel()->size(), reasoning->panel()->size());
        QCOMPARE(fresh.panel()->lines(), reasoning->panel()->lines());
        QVERIFY(freshGerman == german);
        QVERIFY(shot(*reasoning) == german);
    }

    // The units in the chooser follow Add and Remove.
    void unitChoiceFollowsTheUnits() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::ReasoningWindow);
        ReasoningWnd* reasoning = wnd.reasoningWnd();
        reasoning->setUnit(2);
        wnd.command(MenuCmd::AddUnit);
        sim.runUntil(2000);
        QCOMPARE(reasoning->unitChoice()->count(), 4);
        QCOMPARE(reasoning->unit(), 2);
        sim.mainWindow().removeUnit();
        sim.mainWindow().removeUnit();
        sim.runUntil(4000);
        QCOMPARE(reasoning->unitChoice()->count(), 2);
        QCOMPARE(reasoning->unit(), 1);
        reasoning->setUnit(7); // absent: ignored
        QCOMPARE(reasoning->unit(), 1);
    }

    // The deviation scale keeps its ±3 bands at every tick while the deviation grows and falls,
    // and each marker stands where the core places it: at the end, with its number, beyond it.
    void deviationScaleIsFixed() {
        Simulation sim(2);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::ReasoningWindow);
        ReasoningWnd* reasoning = wnd.reasoningWnd();
        reasoning->setUnit(0);
        // A large load step drives the deviation far out of the band; the taps bring it back.
        sim.runUntil(9999);
        sim.deliverInstant(10000, [&sim] {
            sim.loadPanel().editField(NetPanel::Value1, "900");
            sim.loadPanel().editField(NetPanel::Value2, "-600");
            return true;
        });
        bool sawBeyond = false;
        bool sawInside = false;
        double largest = 0.0;
        for (EventKernel::Ms t = 10000; t <= 400000; t += 4000) {
            sim.runUntil(t);
            const RegulatorReasoning why = ExplainRegulator(sim, 0);
            reasoning->panel()->grab();
            const ReasoningPanel::ScaleDrawn& drawn = reasoning->panel()->scaleDrawn();
            QCOMPARE(drawn.reach, kDeviationScaleBands);
            if (why.step.outcome == ControlStepTerms::Outcome::None) {
                continue;
            }
            const ScalePlace expected = PlaceOnDeviationScale(why.step.x);
            QCOMPARE(drawn.effective.at, expected.at);
            QCOMPARE(drawn.effective.beyond, expected.beyond);
            largest = std::max(largest, std::fabs(why.step.x));
            if (expected.beyond != 0) {
                const QString dir = qEnvironmentVariable("KELVRA_SHOT_DIR");
                if (!sawBeyond && !dir.isEmpty()) {
                    reasoning->grab().save(dir + QStringLiteral("/reasoning_beyond.png"));
                }
                sawBeyond = true;
                QVERIFY2(
                    drawn.beyondTexts.value(0).contains(QString::asprintf("%+.1f", why.step.x)),
                    qPrintable(drawn.beyondTexts.join('|')));
            } else if (sawBeyond) {
                sawInside = true;
                QVERIFY(drawn.beyondTexts.isEmpty() || drawn.measured.beyond != 0);
            }
        }
        QVERIFY2(largest > kDeviationScaleBands, qPrintable(QString::number(largest)));
        QVERIFY(sawBeyond);
        QVERIFY(sawInside);
    }

    // The exports write exactly what the core gives: kelvra-sim's CSV of the recorded run, the
    // chart as drawn, and the --events file; the buttons ask for the name, then write.
    void exportsWriteWhatTheCoreGives() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        runWithLoadStep(sim, 90000);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TrendWnd* trend = wnd.trendWnd();
        EventsWnd* events = wnd.eventsWnd();

        QStringList asked;
        const auto chooseInto = [&](const QString& name) {
            return [&, name](QFileDialog& dialog) {
                asked << dialog.defaultSuffix();
                return dir.filePath(name);
            };
        };
        trend->setExportChooser(chooseInto(QStringLiteral("trend.csv")));
        trend->csvButton()->click();
        QCOMPARE(contentsOf(dir.filePath("trend.csv")),
                 QByteArray::fromStdString(RecordedCsv(wnd.recorder())));
        QVERIFY(contentsOf(dir.filePath("trend.csv")).startsWith("t_ms,units,unetz,"));

        trend->setExportChooser(chooseInto(QStringLiteral("trend.png")));
        trend->pngButton()->click();
        QImage image;
        QVERIFY(image.load(dir.filePath("trend.png"), "PNG"));
        QCOMPARE(image.size(), QSize(TrendWnd::kPictureWidth, TrendWnd::kPictureHeight));

        events->setExportChooser(chooseInto(QStringLiteral("events.csv")));
        events->csvButton()->click();
        QCOMPARE(contentsOf(dir.filePath("events.csv")),
                 QByteArray::fromStdString(wnd.recorder().eventsCsv()));
        QCOMPARE(asked, (QStringList{"csv", "png", "csv"}));

        // Cancelled: nothing is written.
        events->setExportChooser([](QFileDialog&) { return QString(); });
        QFile::remove(dir.filePath("events.csv"));
        events->csvButton()->click();
        QVERIFY(!QFile::exists(dir.filePath("events.csv")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // A file that cannot be written is said so, in the current language, and an existing file
    // is left as it was; no temporary file stays behind.
    void exportFailureIsToldAndLeavesTheFile_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("start");
        QTest::newRow("German") << 0 << "Export"
                                << "Die Datei";
        QTest::newRow("English") << 1 << "Export"
                                 << "The file";
        QTest::newRow("Spanish") << 2 << "Exportar"
                                 << "No se pudo escribir";
    }
    void exportFailureIsToldAndLeavesTheFile() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, start);
        LanguageIndex = language;
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        sim.runUntil(5000);
        QTemporaryDir dir;
        test::RecordingSink sink;
        // Below a file: no folder to write into.
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("keep");
        plain.close();
        const QString below = dir.filePath("plain/trend.csv");
        QVERIFY(!wnd.trendWnd()->exportCsv(below));
        // A folder where the file would go.
        QVERIFY(QDir(dir.path()).mkdir("taken.png"));
        QVERIFY(!wnd.trendWnd()->exportPng(dir.filePath("taken.png")));
        QVERIFY(!wnd.eventsWnd()->exportCsv(dir.filePath("taken.png")));
        QCOMPARE(sink.messages.size(), std::size_t{3});
        for (const Message& m : sink.messages) {
            QCOMPARE(QString::fromStdString(m.caption), caption);
            QVERIFY2(QString::fromStdString(m.text).startsWith(start), m.text.c_str());
        }
        QVERIFY(QString::fromStdString(sink.messages[0].text).contains(below));
        QCOMPARE(contentsOf(dir.filePath("plain")), QByteArray("keep"));
        QVERIFY(QFileInfo(dir.filePath("taken.png")).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A file that could not be read is not logged as opened.
    void failedOpenIsNotLogged() {
        Simulation sim(1);
        test::RecordingSink sink;
        MainWnd wnd(sim, nullptr);
        wnd.setFileChooser([](QFileDialog&) { return QStringLiteral("/nonexistent/kelvra.cfg"); });
        wnd.command(MenuCmd::Open);
        QVERIFY(!sink.messages.empty());
        for (const RecorderEvent& e : wnd.recorder().events()) {
            QVERIFY(e.kind != RecorderEvent::Kind::Opened);
        }
    }

    // The table keeps no more lines than the recorder keeps entries, the newest at the end.
    void eventsTableIsCapped() {
        Simulation sim(2);
        Recorder recorder(sim, Recorder::kDefaultCapacity, 8);
        EventsWnd events(recorder, sim);
        runWithLoadStep(sim, 400000);
        QVERIFY(recorder.loggedTotal() > 20);
        QVERIFY(events.log()->model()->rowCount() <= 8 + 8 / 8);
        QVERIFY(events.log()->model()->rowCount() >= 8);
        const int last = events.log()->model()->rowCount() - 1;
        QCOMPARE(logText(events.log(), last, 2), EventsWnd::describe(recorder.events().back()));
        QCOMPARE(logText(events.log(), last, 0), SimulatedTime(recorder.events().back().at, true));
    }

    // The voltage scale spans the samples shown and no others: the dip after the load step sets
    // it while in view and no longer once the window has moved past it.
    void trendScalesFollowTheSamplesShown() {
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        TrendWnd* trend = wnd.trendWnd();
        trend->busbarBox()->setChecked(false);
        trend->tapBox()->setChecked(true);
        trend->windowChoice()->setCurrentIndex(0); // 2 min
        const auto extremes = [&](EventKernel::Ms from, EventKernel::Ms to) {
            double lo = std::numeric_limits<double>::max();
            double hi = std::numeric_limits<double>::lowest();
            int tapLo = 1000;
            int tapHi = -1000;
            const Recorder& r = wnd.recorder();
            for (std::size_t i = 0; i < r.size(); ++i) {
                const TickSample& s = r.at(i);
                if (s.at < from || s.at > to) {
                    continue;
                }
                const UnitSample& u = s.unit[0];
                for (double v : {u.voltage, u.setpoint * (1.0 + u.band / 100.0),
                                 u.setpoint * (1.0 - u.band / 100.0)}) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                tapLo = std::min<int>(tapLo, u.tap);
                tapHi = std::max<int>(tapHi, u.tap);
            }
            return std::tuple{lo, hi, tapLo, tapHi};
        };
        runWithLoadStep(sim, 100000);
        (void)trend->chart()->grab();
        auto [lo, hi, tapLo, tapHi] = extremes(100000 - 120000, 100000);
        // Padded by 0.2 % and widened to the next tick; one tap beyond each end, on a tick.
        const auto expectScale = [](const AxisTicks& axis, double lo, double hi, double pad) {
            QVERIFY(axis.lo <= lo - pad + 1e-9);
            QVERIFY(axis.hi >= hi + pad - 1e-9);
            QVERIFY(axis.lo > lo - pad - axis.step);
            QVERIFY(axis.hi < hi + pad + axis.step);
        };
        expectScale(trend->chart()->voltAxis(), lo, hi, 0.2);
        expectScale(trend->chart()->tapAxis(), tapLo, tapHi, 1.0);
        const double withDip = trend->chart()->voltScale().lo;

        sim.runUntil(600000);
        (void)trend->chart()->grab();
        std::tie(lo, hi, tapLo, tapHi) = extremes(600000 - 120000, 600000);
        expectScale(trend->chart()->voltAxis(), lo, hi, 0.2);
        QVERIFY(trend->chart()->voltScale().lo > withDip);
    }

    // Help and F1 in each window open its own page (here in the browser, to see which).
    void helpOpensEachWindowsPage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("folder");
        QTest::newRow("German") << 0 << "de";
        QTest::newRow("English") << 1 << "uk";
    }
    void helpOpensEachWindowsPage() {
        QFETCH(int, language);
        QFETCH(QString, folder);
        const QString program = qEnvironmentVariable("KELVRA_PROGRAM_DIR");
        if (program.isEmpty()) {
            QSKIP("KELVRA_PROGRAM_DIR names the program folder (ctest sets it)");
        }
        SetProgramDir(program.toStdString());
        LanguageIndex = language;
        Inits().SetVar(kVarHelpSystem, 1);
        QStringList opened;
        SetBrowserOpener([&](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        Simulation sim(1);
        MainWnd wnd(sim, nullptr);
        wnd.command(MenuCmd::TrendWindow);
        wnd.command(MenuCmd::EventsWindow);
        wnd.command(MenuCmd::ReasoningWindow);
        wnd.trendWnd()->helpButton()->click();
        wnd.eventsWnd()->helpButton()->click();
        wnd.reasoningWnd()->helpButton()->click();
        QTest::keyClick(wnd.trendWnd(), Qt::Key_F1);
        QTest::keyClick(wnd.eventsWnd(), Qt::Key_F1);
        QTest::keyClick(wnd.reasoningWnd(), Qt::Key_F1);
        SetBrowserOpener({});
        Inits().SetVar(kVarHelpSystem, 0);
        const QStringList pages{"HLP_TREND.htm", "HLP_EVENTS.htm", "HLP_REASONING.htm"};
        QCOMPARE(opened.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(opened[i].endsWith(QStringLiteral("/HTMLHelp/") + folder + '/' + pages[i % 3]),
                     qPrintable(opened[i]));
            QVERIFY(QFile::exists(opened[i]));
        }
    }
};

KELVRA_QTEST_MAIN(InsightViewsTest)
#include "test_insight_views.moc"
