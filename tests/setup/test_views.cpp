// SPDX-License-Identifier: MIT
#include "setup/aboutdlg_view.h"
#include "setup/childview_view.h"
#include "setup/dialog_units_view.h"
#include "setup/drive_list.h"
#include "setup/drivetreectrl_view.h"
#include "setup/mainfrm_view.h"
#include "setup/message_sink_view.h"
#include "setup/pathdialog_view.h"
#include "setup/pathinputdlg_view.h"
#include "setup/progressdlg_view.h"
#include "setup/setup_texts.h"

#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using kelvra::test::RecordingSink;
using kelvra::test::TempDir;

namespace {

// Searches only the direct children of `item`, by column-0 text, and returns the first match or
// `nullptr`.
QTreeWidgetItem* childNamed(QTreeWidgetItem* item, const QString& name) {
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == name) {
            return item->child(i);
        }
    }
    return nullptr;
}

// The names are sorted so comparisons do not depend on the order in which the tree lists folders.
QStringList childNames(QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i) {
        names << item->child(i)->text(0);
    }
    names.sort();
    return names;
}

// Matches the button text exactly, including any `&` mnemonic marker, and returns `nullptr` when
// no button matches.
QPushButton* buttonTexted(const QWidget& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// The control of a path dialog that a layout row names.
QWidget* controlNamed(const QWidget& dialog, const QString& name) {
    // "static" resolves only when the dialog has exactly one label, so an extra label makes the
    // lookup fail and the `QVERIFY` catch it.
    if (name == "static") {
        const auto labels = dialog.findChildren<QLabel*>();
        return labels.size() == 1 ? labels.front() : nullptr;
    }
    if (name == "edit") {
        return dialog.findChild<QLineEdit*>();
    }
    if (name == "tree") {
        return dialog.findChild<setup::CDriveTreeCtrl*>();
    }
    // The Cancel text comes from the string table, so the lookup follows the current text
    // language.
    if (name == "Cancel") {
        return buttonTexted(dialog, QString::fromUtf8(setup::GetString(7001, 10)));
    }
    // Every other name, such as "OK" or ">>", is taken as a button's literal text.
    return buttonTexted(dialog, name);
}

void touch(const fs::path& path) {
    // The temporary stream writes one byte and closes at the end of the statement, leaving a
    // non-empty file.
    std::ofstream(path) << "x";
}

} // namespace

class SetupViewTests : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function. Several tests change the global text language and product,
    // and later ones expect language 0, whose texts are German, for example "Bitte Pfad wählen"
    // and "Zielverzeichnis".
    void cleanup() {
        setup::setTextLanguage(0);
        setup::setTextProduct(0);
    }

    // Maps product numbers to title texts; product 0 falls back to "AppName".
    void welcomeViewPaints_data() {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("title");
        QTest::newRow("Kelvra") << 3 << "Kelvra Setup";
        QTest::newRow("Ardmo") << 1 << "Ardmo Setup";
        QTest::newRow("Dolvin") << 5 << "Dolvin Setup";
        QTest::newRow("none") << 0 << "AppName";
    }
    void welcomeViewPaints() {
        QFETCH(int, product);
        QFETCH(QString, title);
        QCOMPARE(setup::CChildView::titleFor(product), title);
        setup::CChildView view(product);
        // 620×440 is the size the main frame has in `frameRunsTheScriptOnItsTimer`.
        view.resize(620, 440);
        const QImage image = view.grab().toImage();
        // The band rows below are computed from this height.
        const int h = 440;
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
        // First gradient band is white, the last one deep blue, the bottom bar as the last band.
        QCOMPARE(image.pixelColor(600, 81), QColor(255, 255, 255));
        // The gradient starts at y = 80 and spans h − 170 rows in 64 bands. Band 63 starts at 80 +
        // 63·270/64 = 80 + 265 = 345 for h = 440, and it shares its deep blue with the bottom bar
        // sampled at y = 435.
        QCOMPARE(image.pixelColor(600, 80 + 63 * (h - 170) / 64), QColor(4, 4, 129));
        QCOMPARE(image.pixelColor(600, h - 5), QColor(4, 4, 129));
        // The title leaves white letters and their black shadow in its rectangle.
        bool white = false;
        bool black = false;
        // The title rectangle scanned is x 200–555, y 250–304. Finding at least one pure white and
        // one pure black pixel shows both the letters and their shadow were drawn.
        for (int y = 250; y < 305; ++y) {
            for (int x = 200; x < 556; ++x) {
                const QColor c = image.pixelColor(x, y);
                white = white || c == QColor(Qt::white);
                black = black || c == QColor(Qt::black);
            }
        }
        QVERIFY(white);
        QVERIFY(black);
        // The product picture is drawn three times; its opaque inside is the same each time.
        const QRect inside(10, 25, 70, 55);
        QCOMPARE(image.copy(inside.translated(60, 60)), image.copy(inside.translated(60, 159)));
        QCOMPARE(image.copy(inside.translated(60, 60)), image.copy(inside.translated(60, 258)));
        // The same rectangle at x = 460 must differ, so the equal copies are not just plain
        // background.
        QVERIFY(image.copy(inside.translated(60, 60)) != image.copy(inside.translated(460, 60)));
    }

    // Percentages above 100 are clamped to 100 both in `percent()` and in the drawn bar.
    void progressBarFollowsThePercentage_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("half") << 50 << 50;
        QTest::newRow("full") << 100 << 100;
        QTest::newRow("beyond") << 250 << 100;
    }
    void progressBarFollowsThePercentage() {
        QFETCH(int, given);
        QFETCH(int, shown);
        setup::CProgressDlg dialog(nullptr);
        dialog.setProgress(given);
        QCOMPARE(dialog.percent(), shown);
        const QImage bar = dialog.bar()->grab().toImage();
        // `splitFor` gives the x where the filled part ends. The midpoint of each part is sampled,
        // but only when that part is wider than 2 pixels. At 0 % only the white side is checked,
        // and at 100 % only the navy side.
        const int split = setup::CProgressBar::splitFor(shown, bar.width());
        const int y = bar.height() / 2;
        if (split > 2) {
            QCOMPARE(bar.pixelColor(split / 2, y), QColor(0, 0, 128));
        }
        if (split < bar.width() - 2) {
            QCOMPARE(bar.pixelColor((split + bar.width()) / 2, y), QColor(Qt::white));
        }
        // The top-left pixel is black at every percentage.
        QCOMPARE(bar.pixelColor(0, 0), QColor(Qt::black));
    }

    void progressDialogTextsAndKeys() {
        // Language 1 gives the English texts checked below.
        setup::setTextLanguage(1);
        setup::CProgressDlg dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Setup"));
        QCOMPARE(dialog.messageText(), QString("Copying Files..."));
        QCOMPARE(dialog.cancelButton()->text(), QString("Cancel"));
        // The dialog is 152×70 dialog units, converted with the same functions the dialog uses.
        QCOMPARE(dialog.size(), QSize(setup::dluToPixelX(152), setup::dluToPixelY(70)));
        QSignalSpy cancel(&dialog, &setup::CProgressDlg::cancelInstallation);
        dialog.show();
        // Neither Return nor Enter cancels or closes the dialog. Only Escape and a click on Cancel
        // emit `cancelInstallation`, once each.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter);
        QCOMPARE(cancel.count(), 0);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(cancel.count(), 1);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(cancel.count(), 2);
    }

    // The tree fills lazily. A new root holds a single placeholder until it is expanded, and
    // expansion reads the folder. Subfolders with folders of their own get a placeholder, while
    // "files", holding only a file, gets no children, and files are not listed.
    void treeFillsExpandsAndCollapses() {
        TempDir dir;
        const fs::path root = dir.path();
        fs::create_directories(root / "alpha/inner");
        fs::create_directories(root / "files");
        touch(root / "files/only.txt");
        fs::create_directories(root / "gone/sub");

        setup::CPathDialog dialog(nullptr, false);
        setup::CDriveTreeCtrl* tree = dialog.tree();
        // The root is given the path of the temporary folder and the fixed-drive image.
        QTreeWidgetItem* top = tree->addRoot(root.string(), setup::FixedImage);
        QCOMPARE(top->childCount(), 1);
        QVERIFY(setup::CDriveTreeCtrl::isPlaceholder(top->child(0)));

        top->setExpanded(true);
        QCOMPARE(childNames(top), QStringList({"alpha", "files", "gone"}));
        QTreeWidgetItem* alpha = childNamed(top, "alpha");
        QCOMPARE(alpha->childCount(), 1);
        QVERIFY(setup::CDriveTreeCtrl::isPlaceholder(alpha->child(0)));
        QCOMPARE(setup::CDriveTreeCtrl::imageOf(alpha), int(setup::FolderImage));
        QCOMPARE(childNamed(top, "files")->childCount(), 0);
        // `fullPath` joins the root's path with the names down to the item.
        QCOMPARE(tree->fullPath(alpha), (root / "alpha").string());

        alpha->setExpanded(true);
        QCOMPARE(childNames(alpha), QStringList({"inner"}));
        QCOMPARE(tree->fullPath(alpha->child(0)), (root / "alpha/inner").string());

        // A folder deleted since the tree was filled does not expand and keeps no children.
        QTreeWidgetItem* gone = childNamed(top, "gone");
        fs::remove_all(root / "gone");
        gone->setExpanded(true);
        QVERIFY(!gone->isExpanded());
        QCOMPARE(gone->childCount(), 0);

        // Collapse forgets; expanding again reads the folder anew.
        fs::create_directories(root / "beta");
        // Collapsing drops the read children and puts back one placeholder. The next expansion
        // reads the folder anew: "beta" appears and "gone" is no longer listed.
        top->setExpanded(false);
        QCOMPARE(top->childCount(), 1);
        QVERIFY(setup::CDriveTreeCtrl::isPlaceholder(top->child(0)));
        top->setExpanded(true);
        QCOMPARE(childNames(top), QStringList({"alpha", "beta", "files"}));
    }

    // A path that does not exist stands for a removable drive without a medium. Expansion fails
    // and the item stays collapsed, but unlike the deleted folder it keeps its placeholder, so the
    // expand button remains and a later try can succeed.
    void driveWithoutMediumKeepsItsButton() {
        TempDir dir;
        setup::CPathDialog dialog(nullptr, false);
        QTreeWidgetItem* drive =
            dialog.tree()->addRoot((dir.path() / "no-medium").string(), setup::RemovableImage);
        QCOMPARE(drive->childCount(), 1);
        drive->setExpanded(true);
        QVERIFY(!drive->isExpanded());
        QCOMPARE(drive->childCount(), 1);
        QVERIFY(setup::CDriveTreeCtrl::isPlaceholder(drive->child(0)));
        // The medium arrives; the next try reads it.
        fs::create_directories(dir.path() / "no-medium/docs");
        drive->setExpanded(true);
        QCOMPARE(childNames(drive), QStringList({"docs"}));
    }

    void machineDrivesAreListed() {
        // The default constructor fills the tree from this machine, so at least the root "/" is
        // listed and selected. The German title comes from the language that `cleanup` resets to
        // 0.
        setup::CPathDialog dialog;
        QVERIFY(dialog.tree()->topLevelItemCount() >= 1);
        QCOMPARE(dialog.tree()->topLevelItem(0)->text(0), QString("/"));
        QVERIFY(dialog.tree()->currentItem() != nullptr);
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Bitte Pfad wählen"));
        QCOMPARE(dialog.pos(), QPoint(300, 200));
    }

    void browseThenOkReplacesAndCancelKeeps_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK replaces") << true;
        QTest::newRow("Cancel keeps") << false;
    }
    void browseThenOkReplacesAndCancelKeeps() {
        QFETCH(bool, accept);
        TempDir dir;
        fs::create_directories(dir.path() / "target");
        setup::CPathInputDlg input("/opt/Kelvra");
        input.edit()->setText("/typed/by/user");
        const std::string root = dir.path().string();
        // The runner stands in for showing the path dialog. It clears the machine's drives, lists
        // only the temporary root, selects "target", and then either clicks OK or rejects. The
        // returned result tells `CPathInputDlg` whether to take the selection.
        input.setPathDialogRunner([&](setup::CPathDialog& dialog) {
            dialog.tree()->clear();
            QTreeWidgetItem* top = dialog.tree()->addRoot(root, setup::FixedImage);
            top->setExpanded(true);
            dialog.tree()->setCurrentItem(childNamed(top, "target"));
            if (accept) {
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            } else {
                dialog.reject();
            }
            return dialog.result();
        });
        // Clicking ">>" invokes the runner. On OK the edit gets the selected folder's full path,
        // and on Cancel the typed text stays.
        QTest::mouseClick(input.browseButton(), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(input.path()),
                 accept ? QString::fromStdString((dir.path() / "target").string())
                        : QString("/typed/by/user"));
    }

    void pathInputDialogTexts() {
        // With language 0 the title is German, and the edit starts with the path given to the
        // constructor.
        setup::CPathInputDlg input("/opt/Kelvra");
        QCOMPARE(input.windowTitle(), QString("Zielverzeichnis"));
        QCOMPARE(input.edit()->text(), QString("/opt/Kelvra"));
        QCOMPARE(input.browseButton()->text(), QString(">>"));
        QCOMPARE(input.size(), QSize(setup::dluToPixelX(187), setup::dluToPixelY(69)));
    }

    // Every control sits where its dialog template puts it, in dialog units of the dialog font.
    void pathDialogControlsSitAtTheirDialogUnits_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("units");
        // The prompt is wider than the template's 124 units: the Linux font needs the room.
        QTest::newRow("137 prompt") << 137 << "static" << QRect(7, 14, 173, 11);
        QTest::newRow("137 edit") << 137 << "edit" << QRect(7, 27, 151, 12);
        QTest::newRow("137 >>") << 137 << ">>" << QRect(158, 27, 22, 12);
        QTest::newRow("137 OK") << 137 << "OK" << QRect(7, 48, 50, 14);
        QTest::newRow("137 Cancel") << 137 << "Cancel" << QRect(130, 48, 50, 14);
        QTest::newRow("132 tree") << 132 << "tree" << QRect(7, 7, 180, 151);
        QTest::newRow("132 OK") << 132 << "OK" << QRect(200, 7, 50, 14);
        QTest::newRow("132 Cancel") << 132 << "Cancel" << QRect(200, 24, 50, 14);
    }
    void pathDialogControlsSitAtTheirDialogUnits() {
        QFETCH(int, dialog);
        QFETCH(QString, control);
        QFETCH(QRect, units);
        setup::CPathInputDlg input("/opt/Kelvra");
        setup::CPathDialog selection(nullptr, false);
        // 137 selects the path input dialog and any other value the folder selection dialog,
        // matching the rows above.
        const QWidget& shown = dialog == 137 ? static_cast<const QWidget&>(input) : selection;
        const QWidget* widget = controlNamed(shown, control);
        QVERIFY(widget != nullptr);
        // `dluRect` converts the template rectangle to pixels, and the control's geometry must
        // match it exactly.
        QCOMPARE(widget->geometry(),
                 setup::dluRect(units.x(), units.y(), units.width(), units.height()));
        // The whole control lies inside its dialog.
        QVERIFY(QRect(QPoint(0, 0), shown.size()).contains(widget->geometry()));
    }

    void dialogUnitsFollowTheFont_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("16 pt") << 16;
    }
    // The horizontal base is the advance of the 52 letters divided by 52 and rounded half up, so
    // 338 pixels give (676 + 52) / 104 = 7. Four horizontal units make one base. Eight vertical
    // units make one font height, and both conversions divide by integer arithmetic after
    // multiplying.
    void dialogUnitsFollowTheFont() {
        QFETCH(int, pointSize);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(pointSize);
        const QFontMetrics metrics(font);
        const int letters =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The base unit is the average letter advance rounded half up; four units make one base.
        const int baseX = (2 * letters + 52) / (2 * 52);
        QCOMPARE(setup::dluToPixelX(4, font), baseX);
        QCOMPARE(setup::dluToPixelX(187, font), 187 * baseX / 4);
        QCOMPARE(setup::dluToPixelY(8, font), metrics.height());
        QCOMPARE(setup::dluToPixelY(69, font), 69 * metrics.height() / 8);
    }

    // The about box has the title "Info: ", one text label, two picture labels, and one default OK
    // button. Every child fits inside the box, and clicking OK accepts and hides it.
    void aboutBoxShowsTheVersion() {
        setup::CAboutDlg about;
        QCOMPARE(about.windowTitle(), QString("Info: "));
        QStringList texts;
        int icons = 0;
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                ++icons;
            } else {
                texts << label->text();
            }
        }
        QCOMPARE(texts, QStringList({"Setup Ver 1.0"}));
        QCOMPARE(icons, 2);
        const auto buttons = about.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.front()->text(), QString("OK"));
        QVERIFY(buttons.front()->isDefault());
        // Everything fits into the box.
        for (const QWidget* child : about.findChildren<QWidget*>()) {
            // The class name in the message identifies which child lies outside the box.
            QVERIFY2(QRect(QPoint(0, 0), about.size()).contains(child->geometry()),
                     qPrintable(child->metaObject()->className()));
        }
        about.show();
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
    }

    void aboutEntryInTheFramesLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("entry");
        QTest::newRow("German") << 0 << QString::fromUtf8("Inf&o über...");
        QTest::newRow("English") << 1 << QString("About...");
    }
    void aboutEntryInTheFramesLanguage() {
        QFETCH(int, language);
        QFETCH(QString, entry);
        // The frame is built with product 3, the language under test, a line source that has no
        // lines, and "/" as the medium. Its about entry follows this language argument, with `&`
        // marking the mnemonic.
        setup::CMainFrame frame(
            3, language, [](std::size_t) { return nullptr; }, "/");
        QCOMPARE(frame.aboutText(), entry);
    }

    void questionButtonsSpeakTheInstallersLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("German") << 0 << "&Ja"
                                << "&Nein";
        QTest::newRow("English") << 1 << "&Yes"
                                 << "&No";
    }
    void questionButtonsSpeakTheInstallersLanguage() {
        QFETCH(int, language);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        // The global language is restored right after `makeBox`. The later comparisons therefore
        // show that the buttons keep the texts they were given when the box was built.
        const int before = setup::textLanguage();
        setup::setTextLanguage(language);
        const kelvra::QtMessageSink sink(setup::messageBoxStyle());
        const std::unique_ptr<QMessageBox> box = sink.makeBox(
            {"Setup", "?", kelvra::MessageIcon::Question, kelvra::MessageButtons::YesNo, nullptr});
        setup::setTextLanguage(before);
        QCOMPARE(box->button(QMessageBox::Yes)->text(), yes);
        QCOMPARE(box->button(QMessageBox::No)->text(), no);
    }

    void frameRunsTheScriptOnItsTimer() {
        TempDir dir;
        RecordingSink sink;
        // The XDG data and config folders point into the temporary folder, so the frame's files
        // land there and not in the user's home.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.file("config")));
        // Run by root, the frame installs for all users; its system folders stay in the test's.
        qputenv("SETUP_SYSTEM_ROOT", QByteArray::fromStdString(dir.file("root")));
        // The script sets a copy size, asks for the destination, shows and hides the progress
        // dialog, and exits.
        const std::vector<std::string> script = {"SetCompleteCopySize|100", "AskDestPath",
                                                 "ShowCopyProgress", "HideCopyProgress", "exit"};
        // The medium beside the destination: no folder of the medium may be one.
        fs::create_directory(dir.file("medium"));
        setup::CMainFrame frame(
            3, 0,
            [&script](std::size_t n) { return n < script.size() ? script[n].c_str() : nullptr; },
            dir.file("medium"));
        int quits = 0;
        // The quit handler replaces ending the application; it only counts calls.
        frame.setQuitHandler([&quits] { ++quits; });
        const std::string destination = dir.file("dest");
        // The runner stands in for showing the path input dialog: it types the destination and
        // accepts.
        frame.setPathInputRunner([&](setup::CPathInputDlg& dialog) {
            dialog.edit()->setText(QString::fromStdString(destination));
            return int(QDialog::Accepted);
        });
        // The installer works for all users exactly when the effective user id is root.
        QCOMPARE(frame.interpreter().forAllUsers(), geteuid() == 0);
        QCOMPARE(frame.size(), QSize(620, 440));
        QCOMPARE(frame.windowTitle(), QString("Setup"));
        QCOMPARE(frame.aboutText(), QString::fromUtf8("Inf&o über..."));
        frame.show();
        // `start` arms a 30 ms timer that drives the interpreter. The `QTRY` waits up to 5 s for
        // the script to reach "exit" and call the quit handler once.
        frame.start();
        QCOMPARE(frame.timer()->interval(), 30);
        QVERIFY(frame.timer()->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 5000);
        // After the run, the interpreter is idle and holds the typed destination, which now exists
        // as a folder. The progress dialog is gone, and no message was shown.
        QCOMPARE(frame.interpreter().state(), setup::InterpreterState::Idle);
        QCOMPARE(frame.interpreter().destPath(), destination);
        QVERIFY(fs::is_directory(destination));
        QVERIFY(frame.progressDialog() == nullptr);
        QVERIFY(sink.messages.empty());
        // The variable is removed so later tests do not install into this test's system folders.
        qunsetenv("SETUP_SYSTEM_ROOT");
    }

    void cancelInTheProgressDialogEndsTheInstaller() {
        TempDir dir;
        RecordingSink sink;
        // The rem lines leave commands after "ShowCopyProgress", so the script has not ended when
        // Cancel is clicked.
        const std::vector<std::string> script = {"ShowCopyProgress", "rem", "rem", "rem", "end"};
        setup::CMainFrame frame(
            3, 1,
            [&script](std::size_t n) { return n < script.size() ? script[n].c_str() : nullptr; },
            dir.path().string());
        int quits = 0;
        frame.setQuitHandler([&quits] { ++quits; });
        // Without `start` no timer runs: `begin` and a single `tick` execute only
        // "ShowCopyProgress", keeping the test in step with the script.
        frame.interpreter().begin();
        frame.interpreter().tick();
        QVERIFY(frame.progressDialog() != nullptr);
        // Cancel ends the installer at once. Quit is called once, the progress dialog is
        // destroyed, and the interpreter is idle. The last message shown is the string table text
        // for this cancellation.
        QTest::mouseClick(frame.progressDialog()->cancelButton(), Qt::LeftButton);
        QCOMPARE(quits, 1);
        QVERIFY(frame.progressDialog() == nullptr);
        QCOMPARE(frame.interpreter().state(), setup::InterpreterState::Idle);
        QVERIFY(!sink.messages.empty());
        QCOMPARE(QString::fromStdString(sink.messages.back().text),
                 QString::fromUtf8(setup::GetString(6003, 9)));
    }
};

KELVRA_QTEST_MAIN(SetupViewTests)
#include "test_views.moc"
