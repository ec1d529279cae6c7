// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kelvra {

// Qt's own texts (the standard buttons of message boxes and dialog button boxes, the file
// dialogs, the context menus of text fields) in a program's language, from Qt's translation
// files (qtbase_de.qm, qtbase_es.qm in QLibraryInfo's translations folder). Both programs
// number their languages alike: 0 German, 1 English (Qt's own texts), 2 Spanish.
//
// Replaces the translation installed before; widgets made afterwards speak the new language.
// Returns false when the language's file could not be loaded: Qt's texts are English then.
bool SetQtLanguage(int language);

// The file's base name for a language ("qtbase_de"), empty for English and anything unknown.
QString QtTranslationName(int language);

} // namespace kelvra
