#include "kelvra/shell/application.h"

#include "kelvra/params/globals.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/help_topics.h"
#include "kelvra/shell/kerneldriver.h"
#include "kelvra/shell/main_window.h"
#include "kelvra/shell/mainwnd.h"
#include "kelvra/shell/utils.h"
#include "kelvra/supervisor/supervisorwnd.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_message_sink.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

// The resource lives in a static library, whose initializer a linker may drop.
static void initResources() {
    Q_INIT_RESOURCE(kelvra);
}

namespace kelvra {

void InitKelvraResources() {
    initResources();
}

int RunKelvra(int argc, char** argv) {
    QApplication app(argc, argv);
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

    QString screenshot;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype option = args.indexOf(QStringLiteral("--screenshot"));
    if (option >= 0 && option + 1 < args.size()) {
        screenshot = args.at(option + 1);
    }

    // One Kelvra per user: a lock left by a crashed run is taken over.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        runtime = QDir::tempPath();
    }
    QLockFile lock(runtime + QStringLiteral("/kelvra.lock"));
    lock.setStaleLockTime(0);
    if (screenshot.isEmpty() && !lock.tryLock(0)) {
        ShowStop(nullptr, GetString(1011, 2));
        return 0;
    }

    WindowTitle = "Kelvra® 2.10";
    SetProgramDir(QCoreApplication::applicationDirPath().toStdString());
    Inits().ReadAll(nullptr, IniPath); // its messages are German: the language is not set yet
    double language = 0;
    Inits().GetVar(kVarLanguage, language);
    LanguageIndex = TruncateToInt32(language);

    const QFont font = DialogFont();
    QApplication::setFont(font);
    setDialogBaseUnits(LayoutBaseUnits(font));

    auto simulation = std::make_unique<Simulation>(3);
    auto driver = std::make_unique<KernelDriver>(*simulation, nullptr);
    int result = 0;
    {
        MainWnd window(*simulation, driver.get());
        window.show();
        window.placeSupervisor();
        window.supervisorWnd()->show();
        driver->start();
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
    if (screenshot.isEmpty()) {
        Inits().WriteAll(nullptr, IniPath); // the main window is gone: errors have no owner
    }
    return result;
}

} // namespace kelvra
