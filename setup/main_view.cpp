// SPDX-License-Identifier: MIT
#include "setup/mainfrm_view.h"
#include "setup/message_sink_view.h"
#include "setup/scripts.h"
#include "setup/setup.h"

#include "platform/qt/qt_translation_view.h"

#include <QApplication>
#include <QIcon>

#include <filesystem>
#include <system_error>

#include "setup/images_view.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Setup"));
    QApplication::setWindowIcon(QIcon(setup::setupIcon(32)));
    // The sink is installed before start-up so that start-up messages already appear as message
    // boxes.
    kelvra::QtMessageSink sink(setup::messageBoxStyle());
    kelvra::setMessageSink(&sink);

    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    std::string executable = setup::runningExecutablePath();
    // Falls back to Qt's own executable path when setup cannot find its running executable.
    if (executable.empty()) {
        executable = QApplication::applicationFilePath().toStdString();
    }
    setup::StartupState state = setup::locateInstaller(executable, current);
    // Start-up speaks German until setup.ini has named the installer's language.
    kelvra::SetQtLanguage(0);
    if (!setup::runStartup(state)) {
        // The sink is unregistered before it goes out of scope.
        kelvra::setMessageSink(nullptr);
        return 1;
    }
    kelvra::SetQtLanguage(state.language);

    int result = 0;
    {
        // The block ends the frame before the sink is unregistered; until then the sink uses the
        // frame as the parent of its messages.
        setup::CMainFrame frame(
            state.product, state.language,
            [product = state.product, language = state.language](std::size_t n) {
                return setup::GetScriptLine(product, language, n);
            },
            state.installerFolder);
        sink.setFallbackParent(&frame);
        frame.move(0, 0);
        frame.show();
        frame.start();
        result = QApplication::exec();
    }
    kelvra::setMessageSink(nullptr);
    return result;
}
