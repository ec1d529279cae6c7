// SPDX-License-Identifier: MIT
// Qt's own texts in the chosen language: the standard buttons of the message boxes both programs
// show through the shared sink, and Qt's file dialog that Kelvra opens and saves with.
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/global_dialogs.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/languagedlg_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "platform/qt/message_sink_view.h"
#include "platform/qt/qt_translation_view.h"
#include "tests/support/qtest_main.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kelvra;

namespace {

// What a user reads on a box and on Qt's file dialog.
struct QtTexts {
    QString yes;
    QString no;
    QString open;   // the accepting button of an open dialog
    QString cancel; // the rejecting button
    QString fileName;
    QString lookIn;
};

QtTexts boxTexts(QtTexts texts) {
    QtMessageSink sink;
    const std::unique_ptr<QMessageBox> box =
        sink.makeBox({"Kelvra", "?", MessageIcon::Question, MessageButtons::YesNo, nullptr});
    texts.yes = box->button(QMessageBox::Yes)->text();
    texts.no = box->button(QMessageBox::No)->text();
    return texts;
}

QtTexts dialogTexts(QFileDialog& dialog) {
    QtTexts texts;
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (buttons != nullptr) {
        texts.open = buttons->button(QDialogButtonBox::Open) != nullptr
                         ? buttons->button(QDialogButtonBox::Open)->text()
                         : QString();
        texts.cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    }
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))) {
        texts.fileName = label->text();
    }
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))) {
        texts.lookIn = label->text();
    }
    return boxTexts(texts);
}

// Qt's file dialog as Kelvra's main window sets it up for opening a file, after the user chose
// language in the language dialog (the real menu command, its dialog answered without a loop).
QtTexts mainWindowTexts(int language) {
    Simulation sim(1);
    MainWnd wnd(sim, nullptr);
    wnd.setModalRunner([language](QDialog& dialog) {
        if (auto* choice = qobject_cast<LanguageDlg*>(&dialog)) {
            choice->choices()->button(LanguageButton(language))->setChecked(true);
            choice->button(1);
        }
        return dialog.result();
    });
    wnd.command(MenuCmd::Language);
    QtTexts texts;
    wnd.setFileChooser([&texts](QFileDialog& dialog) {
        texts = dialogTexts(dialog);
        const QString shots = qEnvironmentVariable("KELVRA_LANGUAGE_SHOTS");
        if (!shots.isEmpty()) {
            // For looking at them: the dialog and a box in the language just chosen.
            dialog.resize(640, 400);
            dialog.grab().save(
                QStringLiteral("%1/file_dialog_%2.png").arg(shots).arg(LanguageIndex));
            QtMessageSink sink;
            const std::unique_ptr<QMessageBox> box =
                sink.makeBox({GetString(5000, 8), GetString(5004, 8), MessageIcon::Exclamation,
                              MessageButtons::YesNo, nullptr});
            box->adjustSize();
            box->grab().save(QStringLiteral("%1/message_box_%2.png").arg(shots).arg(LanguageIndex));
        }
        return QString();
    });
    wnd.command(MenuCmd::Open);
    return texts;
}

} // namespace

class QtLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
    }
    void cleanupTestCase() {
        SetQtLanguage(1);
        LanguageIndex = 0;
    }

    void texts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("lookIn");
        QTest::newRow("German") << 0 << "&Ja"
                                << "&Nein"
                                << "&Öffnen"
                                << "Abbrechen"
                                << "Datei&name:"
                                << "Suchen in:";
        QTest::newRow("Spanish") << 2 << "&Sí"
                                 << "&No"
                                 << "&Abrir"
                                 << "Cancelar"
                                 << "&Nombre de fichero:"
                                 << "Ver en:";
        // And back: nothing of the language before stays behind.
        QTest::newRow("English") << 1 << "&Yes"
                                 << "&No"
                                 << "&Open"
                                 << "Cancel"
                                 << "File &name:"
                                 << "Look in:";
    }

    // The shared layer alone, as the installer uses it.
    void texts() {
        QFETCH(int, language);
        QVERIFY2(SetQtLanguage(language), "Qt's translations are not installed");
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        const QtTexts texts = dialogTexts(dialog);
        QTEST(texts.yes, "yes");
        QTEST(texts.no, "no");
        QTEST(texts.open, "open");
        QTEST(texts.cancel, "cancel");
        QTEST(texts.fileName, "fileName");
        QTEST(texts.lookIn, "lookIn");
    }

    // Kelvra: choosing a language in the language dialog brings Qt's texts along.
    void mainWindowTexts_data() { texts_data(); }
    void mainWindowTexts() {
        QFETCH(int, language);
        const QtTexts texts = ::mainWindowTexts(language);
        QCOMPARE(LanguageIndex, language);
        QTEST(texts.yes, "yes");
        QTEST(texts.no, "no");
        QTEST(texts.open, "open");
        QTEST(texts.cancel, "cancel");
        QTEST(texts.fileName, "fileName");
        QTEST(texts.lookIn, "lookIn");
    }

    void unknownLanguageIsQtsOwn() {
        QVERIFY(SetQtLanguage(0));
        QVERIFY(QtTranslationName(7).isEmpty());
        QVERIFY(SetQtLanguage(7));
        QCOMPARE(boxTexts({}).yes, QStringLiteral("&Yes"));
    }
};

KELVRA_QTEST_MAIN(QtLanguageTest)
#include "test_qt_language.moc"
