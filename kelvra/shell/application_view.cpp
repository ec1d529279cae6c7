// SPDX-License-Identifier: MIT
#include "kelvra/shell/application_view.h"

#include "kelvra/params/version.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/desktop_settings.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/command_line.h"
#include "kelvra/shell/instance_lock_view.h"
#include "kelvra/shell/kernel_driver_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/termination_signals_view.h"
#include "kelvra/supervisor/supervisorwnd_view.h"
#include "platform/qt/message_sink_view.h"
#include "platform/qt/qt_translation_view.h"

#include <QApplication>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

// The resource lives in a static library, whose initializer a linker may drop.
static void initResources() {
    Q_INIT_RESOURCE(kelvra);
}

namespace {

// Milliseconds since the kernel created this process, or -1 when that is unknown. The start
// time in /proc/self/stat is read against the boot-time clock rather than a clock started in
// main(): loading the Qt libraries and the static initializers happen before main() and belong
// to what a user waits for. The start time is kept in clock ticks (10 ms), truncated, so the
// figure errs on the long side by less than one tick.
double millisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1;
    }
    // The command name in parentheses may hold blanks: count fields after its closing one.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    constexpr int kStartTimeAfterName = 20; // field 22 of the line, counted from field 3
    for (int i = 0; i < kStartTimeAfterName; ++i) {
        if (!(fields >> field)) {
            return -1;
        }
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return -1;
    }
    const double startMs = std::stod(field) * 1000.0 / static_cast<double>(ticksPerSecond);
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - startMs;
}

// Waits for the first paint of a widget of the main window; a zero timer armed then runs once
// the whole paint pass and its flush to the screen are over, and reports and quits there.
class FirstFrameReporter : public QObject {
public:
    explicit FirstFrameReporter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, this, [] {
                std::printf("%.0f\n", millisecondsSinceProcessStart());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

} // namespace

namespace kelvra {

void InitKelvraResources() {
    initResources();
}

int RunKelvra(int argc, char** argv) {
    // The executable's folder without the application object, which --help must not need.
    std::error_code error;
    const std::string executableDir =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    const ProgramLocations here = ResolveProgramLocations(executableDir, MachineFacts());
    if (const std::optional<int> status =
            AnswerInfoOption(argc, argv, std::cout, error ? nullptr : &here)) {
        return *status;
    }
    QApplication app(argc, argv);
    // Lets the desktop match the window to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelvra.Kelvra"));
    InitKelvraResources();
    QtMessageSink sink;
    setMessageSink(&sink);
    setQtMessageSink(&sink);
    struct SinkReset {
        ~SinkReset() {
            setQtMessageSink(nullptr);
            setMessageSink(nullptr);
        }
    } sinkReset;

    // A logout, a shutdown or `kill` ends Kelvra as File > Exit does; before the main window
    // exists there is nothing to finish.
    QPointer<MainWnd> mainWindow;
    const TerminationSignals ending(
        [&mainWindow](int) {
            if (!mainWindow.isNull()) {
                mainWindow->close();
            } else {
                // Before the main window only a box can be waiting (another Kelvra runs), in a
                // loop of its own that quit() does not reach.
                QCoreApplication::quit();
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    modal->close();
                }
            }
        },
        nullptr);

    QString screenshot;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype option = args.indexOf(QStringLiteral("--screenshot"));
    if (option >= 0 && option + 1 < args.size()) {
        screenshot = args.at(option + 1);
    }
    QString record;
    const qsizetype recordOption = args.indexOf(QStringLiteral("--record"));
    if (recordOption >= 0 && recordOption + 1 < args.size()) {
        record = args.at(recordOption + 1);
    }
    const bool reportFirstFrame = args.contains(QStringLiteral("--report-first-frame"));
    // A rendering or measuring run is not the user's Kelvra: it neither waits for a running one
    // nor writes KELVRA.INI.
    const bool userRun = screenshot.isEmpty() && !reportFirstFrame;

    // One Kelvra per user. A lock whose owner is not a running Kelvra of this user is taken
    // over; where no lock can be had at all, Kelvra runs without one rather than not at all.
    QLockFile lock(InstanceLockPath());
    if (userRun &&
        TakeInstanceLock(lock, QtLockContext(), ProbeProcess) == InstanceLockResult::Running) {
        ShowStop(nullptr, GetString(1011, 2));
        return 0;
    }

    WindowTitle = std::string("Kelvra® ") + kVersion;
    SetProgramLocations(ResolveProgramLocations(
        QCoreApplication::applicationDirPath().toStdString(), MachineFacts()));
    ReadSettings(Inits(), nullptr); // its messages are German: the language is not set yet
    double language = 0;
    Inits().GetVar(kVarLanguage, language);
    LanguageIndex = TruncateToInt32(language);
    ReadSettings(Desktop(), nullptr);
    SetQtLanguage(LanguageIndex); // without the file, Qt's own texts stay English

    // The base units are measured at 100 %; the zoom scales them.
    setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    setLayoutZoom(Desktop().zoom());
    QApplication::setFont(LayoutFont());

    auto simulation = std::make_unique<Simulation>(3);
    auto driver = std::make_unique<KernelDriver>(*simulation, nullptr);
    int result = 0;
    {
        MainWnd window(*simulation, driver.get());
        mainWindow = &window;
        if (reportFirstFrame) {
            QCoreApplication::instance()->installEventFilter(new FirstFrameReporter(&window));
        }
        window.show();
        if (Desktop().fitToScreen()) {
            window.fitToScreen(); // for the screen of today, which may be another
        }
        window.placeSupervisor();
        window.supervisorWnd()->show();
        driver->start();
        if (!record.isEmpty()) {
            // Once the windows are up, so that a question or a failure has its owner on screen.
            QTimer::singleShot(0, &window, [&window, &record] { window.startRecordingTo(record); });
        }
        if (!screenshot.isEmpty()) {
            // A few ticks, so that the displays show the running network.
            QTimer::singleShot(2500, &window, [&window, &screenshot] {
                window.grabWithSupervisor().save(screenshot);
                QCoreApplication::quit();
            });
        }
        result = QApplication::exec();
    }
    driver.reset();
    simulation.reset();
    if (userRun) {
        // The main window is gone: errors have no owner. One message is enough for one file.
        if (WriteSettings(Inits(), nullptr) == 0) {
            WriteSettings(Desktop(), nullptr);
        }
    }
    return result;
}

} // namespace kelvra
