// SPDX-License-Identifier: MIT
// One 800 ms tick of ten units as the GUI thread spends it: the main window model's tick and
// every repaint that it asks for, painted before the measured region ends.
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/globals.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/eventswnd_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/scrollsurface_view.h"
#include "kelvra/shell/trendwnd_view.h"
#include "kelvra/supervisor/supervisorwnd_view.h"
#include "platform/qt/dialog_units_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <memory>

namespace {

// Counts the paint events, so that the benchmark can tell that the repaints really happened
// inside the measured region.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* parent) : QObject(parent) {}
    long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

QApplication& application() {
    // No window system: the offscreen platform paints into the same backing-store images.
    static int argc = 1;
    static char name[] = "bench_gui_tick";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto created = std::make_unique<QApplication>(argc, argv);
        kelvra::InitKelvraResources();
        const QFont font = kelvra::DialogFont();
        QApplication::setFont(font);
        kelvra::setDialogBaseUnits(kelvra::LayoutBaseUnits(font));
        return created;
    }();
    return *app;
}

// Everything the repaint requests of a tick left pending: widgets post UpdateRequest to their
// window, which paints the dirty widgets and flushes the backing store.
void paintPending() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

enum class Load {
    Fixed, // the network settles: most ticks change no value and paint little or nothing
    Steps, // alternates between two values on every tick, so that every display changes
};
enum class View {
    Default, // the program's window size: four units in view, the others scrolled away
    Whole,   // tall enough for all ten units, so that every changed display is painted
};

void tickTenUnits(benchmark::State& state, Load loadMode, View view) {
    const bool loadSteps = loadMode == Load::Steps;
    QApplication& app = application();
    kelvra::Simulation simulation(10);
    kelvra::NetPanel& load = simulation.loadPanel();
    load.editField(kelvra::NetPanel::Value1, "300");
    load.editField(kelvra::NetPanel::Value2, "-150");
    kelvra::MainWnd window(simulation, nullptr);
    window.show();
    window.placeSupervisor();
    window.supervisorWnd()->show();
    if (view == View::Whole) {
        const int below = window.height() - window.surface()->viewport()->height();
        window.resize(window.width(),
                      below + kelvra::dluY(simulation.mainWindow().contentHeightDlu()));
    }
    while (!window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    paintPending();
    auto* counter = new PaintCounter(&window);
    app.installEventFilter(counter);
    kelvra::MainWindowModel& model = simulation.mainWindow();
    bool high = false;
    long paints = 0;
    for (auto _ : state) {
        if (loadSteps) {
            state.PauseTiming();
            high = !high;
            load.editField(kelvra::NetPanel::Value1, high ? "450" : "300");
            paintPending();
            state.ResumeTiming();
        }
        const long before = counter->paints;
        model.timer(kelvra::MainWindowModel::kTickTimerId);
        paintPending();
        paints += counter->paints - before;
    }
    const double perTick = static_cast<double>(paints) / static_cast<double>(state.iterations());
    state.counters["paints"] = perTick;
    app.removeEventFilter(counter);
    if (loadSteps && perTick < 1.0) {
        state.SkipWithError("a tick painted nothing: the repaints were not measured");
    }
    kelvra::ResetGlobalSettings();
}

void BM_GuiTickTenUnits(benchmark::State& state) {
    tickTenUnits(state, Load::Fixed, View::Default);
}

void BM_GuiTickTenUnitsLoadStep(benchmark::State& state) {
    tickTenUnits(state, Load::Steps, View::Default);
}

void BM_GuiTickTenUnitsLoadStepAllInView(benchmark::State& state) {
    tickTenUnits(state, Load::Steps, View::Whole);
}

// One repaint of the trend chart with ten units, a full ring of two hours and every signal
// chosen, in the time window of the argument's index: 3 (two hours) is the worst case, every kept
// sample in view; 1 is the window a user first sees. At one tick per 800 ms, this time over
// 800 ms is the chart's share of a core.
void BM_TrendChartFullRingTenUnits(benchmark::State& state) {
    application();
    kelvra::Simulation simulation(10);
    kelvra::MainWnd window(simulation, nullptr);
    window.command(kelvra::MenuCmd::TrendWindow);
    kelvra::TrendWnd* trend = window.trendWnd();
    kelvra::NetPanel& load = simulation.loadPanel();
    for (kelvra::EventKernel::Ms at = 0; at < 2 * 3600000; at += 300000) {
        // A load step every five minutes keeps the taps moving through the whole ring.
        load.editField(kelvra::NetPanel::Value1, (at / 300000) % 2 == 0 ? "450" : "300");
        simulation.runUntil(at + 300000);
    }
    trend->currentBox()->setChecked(true);
    trend->windowChoice()->setCurrentIndex(static_cast<int>(state.range(0)));
    trend->resize(trend->size()); // the window's own size, as a user first sees it
    QImage image(trend->chart()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        trend->chart()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["samples"] = static_cast<double>(trend->chart()->samplesShown());
    state.counters["series"] = trend->chart()->seriesDrawn();
    if (state.range(0) == 3 && trend->chart()->samplesShown() < window.recorder().capacity()) {
        state.SkipWithError("the ring was not full: the worst case was not measured");
    }
    kelvra::ResetGlobalSettings();
}

// One simulated second of ten units at x50, as the GUI thread spends it: the real-time driver
// delivers every instant of the second (5/4 ticks, ten regulator seconds, command pauses, idle
// steps) and every repaint they ask for is painted. The load steps every ten simulated seconds,
// so the taps keep moving. At x50 a wall-clock second holds fifty of these: the time per
// iteration times 50 is the share of a core the desktop needs at that speed.
void BM_GuiSimulatedSecondTenUnitsAtX50(benchmark::State& state) {
    application();
    kelvra::Simulation simulation(10);
    kelvra::MainWnd window(simulation, nullptr);
    window.show();
    window.placeSupervisor();
    window.supervisorWnd()->show();
    while (!window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    class WallClock final : public kelvra::TimeSource {
    public:
        kelvra::EventKernel::Ms elapsedMs() const override { return now; }
        kelvra::EventKernel::Ms now = 0;
    } wall;
    kelvra::RealTimeDriver driver(simulation, wall);
    driver.setSpeed(50);
    driver.start();
    paintPending();
    kelvra::NetPanel& load = simulation.loadPanel();
    long seconds = 0;
    for (auto _ : state) {
        if (++seconds % 10 == 0) {
            driver.catchUp();
            load.editField(kelvra::NetPanel::Value1, (seconds / 10) % 2 == 0 ? "450" : "300");
            load.model().Apply();
            driver.inputHandled();
        }
        wall.now += 20; // one simulated second at x50
        driver.wake();
        paintPending();
    }
    state.counters["ticks"] = static_cast<double>(simulation.mainWindow().tickCount());
    if (simulation.mainWindow().tickCount() < seconds) {
        state.SkipWithError("the simulated clock did not run at x50");
    }
    kelvra::ResetGlobalSettings();
}

} // namespace

BENCHMARK(BM_TrendChartFullRingTenUnits)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiTickTenUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiTickTenUnitsLoadStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiTickTenUnitsLoadStepAllInView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiSimulatedSecondTenUnitsAtX50)->Unit(benchmark::kMicrosecond);
