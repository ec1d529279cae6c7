// SPDX-License-Identifier: MIT
#include "platform/qt/qt_translation_view.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace kelvra {

namespace {

// Owned by the application object, so that it never outlives the object it is installed in.
QPointer<QTranslator>& installedTranslator() {
    // The QPointer becomes null when the application object deletes the translator, so a later
    // call never removes or deletes a dangling one.
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

QString QtTranslationName(int language) {
    // Only 0 and 2 have a file. 1 and any other number return empty, so SetQtLanguage installs
    // nothing and Qt stays English.
    switch (language) {
    case 0:
        return QStringLiteral("qtbase_de");
    case 2:
        return QStringLiteral("qtbase_es");
    default:
        return {};
    }
}

bool SetQtLanguage(int language) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return false;
    }
    QPointer<QTranslator>& installed = installedTranslator();
    // The old translator goes before the new one is loaded, so English or a failed load leaves
    // none installed.
    if (!installed.isNull()) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    const QString name = QtTranslationName(language);
    if (name.isEmpty()) {
        return true;
    }
    // Parented to the application so it dies with it; a file that fails to load deletes it at once
    // and returns false.
    auto* translator = new QTranslator(application);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace kelvra
