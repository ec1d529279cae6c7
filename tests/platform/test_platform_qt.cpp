// SPDX-License-Identifier: MIT
// The Qt layer shared by Kelvra and the installer: the one dialog-unit rule and the one message
// box, set apart only by each program's style.
#include "platform/qt/dialog_units_view.h"
#include "platform/qt/message_sink_view.h"
#include "tests/support/qtest_main.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace kelvra;

// Registering the three enums as metatypes lets QTest::addColumn and QFETCH carry them in data
// rows; without it those columns do not compile.
Q_DECLARE_METATYPE(kelvra::MessageButtons)
Q_DECLARE_METATYPE(kelvra::MessageIcon)
Q_DECLARE_METATYPE(kelvra::MessageAnswer)

namespace {

// A program's own labels: some buttons get a text, the others keep Qt's.
QString germanLabel(QMessageBox::StandardButton button) {
    // The empty result for OK and for any other button is what buttonsCarryTheStylesTexts reads as
    // "expect Qt's own text", so the OK/Cancel row checks one own label beside one of Qt's.
    switch (button) {
    case QMessageBox::Yes:
        return QStringLiteral("&Ja");
    case QMessageBox::No:
        return QStringLiteral("&Nein");
    case QMessageBox::Cancel:
        return QStringLiteral("Abbrechen");
    default:
        return {};
    }
}

// A Yes/No question that differs only in its owner key, for the tests of which widget becomes the
// parent.
Message question(MessageOwner owner) {
    return {"Caption", "Text", MessageIcon::Question, MessageButtons::YesNo, owner};
}

// A path of `bytes` bytes below /home/trainee, its folders named by `folder`, ending in rec.csv.
std::string longPath(std::size_t bytes, const std::string& folder) {
    // Worked for longPath(4000, "Aufzeichnungen"): the prefix is 14 bytes and each folder adds 15,
    // so the loop appends 265 times to reach 3989 bytes, one more folder would pass 4000, and four
    // 'x' plus the 7 bytes of rec.csv make exactly 4000.
    std::string path = "/home/trainee/";
    const std::string end = "rec.csv";
    while (path.size() + folder.size() + 1 + end.size() <= bytes) {
        path += folder + "/";
    }
    path.append(bytes - path.size() - end.size(), 'x');
    return path + end;
}

// Whether the whole of a widget lies within the area, in screen coordinates.
bool inside(const QRect& area, const QWidget& widget) {
    // Both the corner and the size are taken in screen coordinates, so a button counts as inside
    // only if it lies on the screen area, not merely within its box.
    return area.contains(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
}

} // namespace

// QtTest runs each private slot as a test and runs a slot named x once for each row that x_data
// adds.
class PlatformQtTest : public QObject {
    Q_OBJECT
private slots:
    // Whole pixels, as Windows measures them: the extent of the 52 letters together over 52,
    // rounded half up, and the font's integer height; no floor. The sizes include those at
    // which averaging the letters' fractional advances, or rounding the fractional height, came
    // out a pixel apart (12, 16, 18, 26, 30 px with Liberation Sans).
    void baseUnitsFollowTheRule_data() {
        QTest::addColumn<int>("pixels");
        for (int pixels : {8, 11, 12, 16, 18, 26, 30, 40}) {
            // Each row is named after its pixel size, so a failure names the size that broke the
            // rule.
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(pixels))) << pixels;
        }
    }
    void baseUnitsFollowTheRule() {
        QFETCH(int, pixels);
        QFont font = DialogFont();
        // A pixel size makes the metrics depend only on the row's value, not on the screen's
        // resolution.
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const int extent = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const DialogBaseUnits units = ComputeDialogBaseUnits(font);
        // This is extent / 52 rounded half up in integers: an extent of 338 gives (676 + 52) / 104
        // = 7 from 6.5, while 337 gives 726 / 104 = 6 from about 6.48.
        QCOMPARE(units.x, (2 * extent + 52) / (2 * 52));
        QCOMPARE(units.y, metrics.height());
    }

    // The expected Qt icon and buttons are kept as plain ints and compared with int() casts of
    // what the box reports; the rows pin the mapping, for example Stop to Critical and Exclamation
    // to Warning.
    void boxShowsTheMessage_data() {
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<int>("qtButtons");
        QTest::newRow("stop, OK") << MessageIcon::Stop << MessageButtons::Ok
                                  << int(QMessageBox::Critical) << int(QMessageBox::Ok);
        QTest::newRow("exclamation, OK/Cancel")
            << MessageIcon::Exclamation << MessageButtons::OkCancel << int(QMessageBox::Warning)
            << int(QMessageBox::Ok | QMessageBox::Cancel);
        QTest::newRow("information, OK") << MessageIcon::Information << MessageButtons::Ok
                                         << int(QMessageBox::Information) << int(QMessageBox::Ok);
        QTest::newRow("question, Yes/No")
            << MessageIcon::Question << MessageButtons::YesNo << int(QMessageBox::Question)
            << int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("no icon, OK/Cancel")
            << MessageIcon::None << MessageButtons::OkCancel << int(QMessageBox::NoIcon)
            << int(QMessageBox::Ok | QMessageBox::Cancel);
    }
    void boxShowsTheMessage() {
        QFETCH(MessageIcon, icon);
        QFETCH(MessageButtons, buttons);
        QFETCH(int, qtIcon);
        QFETCH(int, qtButtons);
        // makeBox builds the box and hands it over, so the test inspects it without showing it or
        // running its event loop.
        QtMessageSink sink;
        const std::unique_ptr<QMessageBox> box =
            sink.makeBox({"Grüße", "Zeile 1\nZeile 2", icon, buttons, nullptr});
        // Caption and text go in as std::string and must come back as the same Unicode text,
        // umlauts and line break included.
        QCOMPARE(box->windowTitle(), QStringLiteral("Grüße"));
        QCOMPARE(box->text(), QStringLiteral("Zeile 1\nZeile 2"));
        QCOMPARE(int(box->icon()), qtIcon);
        QCOMPARE(int(box->standardButtons()), qtButtons);
    }

    // Each program labels the buttons in its own words; without a label Qt's own stays.
    void buttonsCarryTheStylesTexts_data() {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<bool>("labelled");
        QTest::newRow("Yes/No, Qt's labels") << MessageButtons::YesNo << false;
        QTest::newRow("Yes/No, own labels") << MessageButtons::YesNo << true;
        QTest::newRow("OK/Cancel, own label for Cancel only") << MessageButtons::OkCancel << true;
        QTest::newRow("OK, no own label") << MessageButtons::Ok << true;
    }
    // Runs once with Qt's labels and three times with the style's label function, whose answers
    // differ by button.
    void buttonsCarryTheStylesTexts() {
        QFETCH(MessageButtons, buttons);
        QFETCH(bool, labelled);
        MessageBoxStyle style;
        if (labelled) {
            style.buttonText = germanLabel;
        }
        QtMessageSink sink(style);
        const std::unique_ptr<QMessageBox> box =
            sink.makeBox({"Caption", "Text", MessageIcon::Question, buttons, nullptr});
        // A bare QMessageBox with the same standard buttons supplies Qt's own label for each, so
        // the expected texts are taken from Qt instead of being written here.
        QMessageBox plain;
        plain.setStandardButtons(box->standardButtons());
        // Guards against a box without buttons, where the loop below would check nothing and pass.
        QVERIFY(!box->buttons().isEmpty());
        for (QAbstractButton* button : box->buttons()) {
            const QMessageBox::StandardButton which = box->standardButton(button);
            // Unlabelled rows expect Qt's text for every button; the "OK, no own label" row
            // installs the label function, which gives nothing for OK, and must still see Qt's
            // text.
            const QString own = labelled ? germanLabel(which) : QString();
            QCOMPARE(button->text(), own.isEmpty() ? plain.button(which)->text() : own);
        }
    }

    // A registered owner's widget first; then, for a style that asks for it, the active window;
    // then the fallback parent.
    void boxCentresOnItsParent_data() {
        QTest::addColumn<bool>("activeWindowFirst");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("parent");
        QTest::newRow("owner, Kelvra") << false << true << "owner";
        QTest::newRow("owner, installer") << true << true << "owner";
        QTest::newRow("unknown owner, Kelvra") << false << false << "fallback";
        QTest::newRow("unknown owner, installer") << true << false << "active";
    }
    // Each row builds three widgets and lets the sink choose among them for the same owner key.
    void boxCentresOnItsParent() {
        QFETCH(bool, activeWindowFirst);
        QFETCH(bool, registered);
        QFETCH(QString, parent);
        MessageBoxStyle style;
        style.activeWindowFirst = activeWindowFirst;
        QtMessageSink sink(style);
        QWidget owner;
        owner.setObjectName(QStringLiteral("owner"));
        QWidget fallback;
        fallback.setObjectName(QStringLiteral("fallback"));
        QWidget active;
        active.setObjectName(QStringLiteral("active"));
        // The active window must be shown and really active before makeBox, or the installer-style
        // row with an unknown owner could not be told apart from the fallback.
        active.show();
        active.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&active));
        // Only the address of core serves as the owner key; its value plays no part.
        const int core = 0;
        if (registered) {
            sink.registerOwner(&core, &owner);
        }
        // The fallback is set in every row, so the rows with an unknown owner show which of
        // fallback and active window the style puts first.
        sink.setFallbackParent(&fallback);
        const std::unique_ptr<QMessageBox> box = sink.makeBox(question(&core));
        // Checked first so that a missing parent fails here instead of crashing on the next line.
        QVERIFY(box->parentWidget() != nullptr);
        QCOMPARE(box->parentWidget()->objectName(), parent);
    }

    // A window that is gone, or unregistered, no longer takes its boxes; without any window a
    // box has no parent.
    void boxOutlivesItsWindows() {
        QtMessageSink sink;
        const int core = 0;
        // Held in a unique_ptr so the test can destroy the fallback part way through.
        auto fallback = std::make_unique<QWidget>();
        sink.setFallbackParent(fallback.get());
        {
            // owner is destroyed at the end of this block without being unregistered, so the next
            // check needs the sink to notice the destruction by itself.
            QWidget owner;
            sink.registerOwner(&core, &owner);
            QCOMPARE(sink.widgetFor(&core), &owner);
        }
        QCOMPARE(sink.widgetFor(&core), fallback.get());
        QWidget again;
        sink.registerOwner(&core, &again);
        // Unregistering a live widget must have the same effect as its destruction.
        sink.unregisterOwner(&core);
        QCOMPARE(sink.widgetFor(&core), fallback.get());
        fallback.reset();
        // With the fallback destroyed too, no widget remains for the key.
        QCOMPARE(sink.widgetFor(&core), nullptr);
        QCOMPARE(sink.makeBox(question(&core))->parentWidget(), nullptr);
    }

    // Whatever the text, the box and its buttons stay on the screen, details opened or not. A
    // path too wide for a line keeps both its ends; the details hold the text in full. The
    // program runs once on a 1280 x 1000 screen and once on a 640 x 480 one.
    void boxFitsTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<bool>("shortened");
        QTest::addColumn<QStringList>("kept");
        // This path has no blanks, so a line cannot be broken inside it at a space; the next path
        // has a blank in every folder name.
        const QString path = QString::fromStdString(longPath(4000, "Aufzeichnungen"));
        const QString spaced = QString::fromStdString(longPath(4000, "Meine Dateien"));
        QStringList lines;
        for (int i = 1; i <= 200; ++i) {
            lines << QStringLiteral("line %1").arg(i);
        }
        QTest::newRow("short text")
            << QStringLiteral("The recording could not be saved as \"/tmp/rec.csv\".")
            << MessageButtons::Ok << false << QStringList{QStringLiteral("/tmp/rec.csv")};
        // The kept fragments pin both ends of the shortened path, the opening quote with the home
        // folder and the closing file name, plus the line after it.
        QTest::newRow("4000-byte path")
            << QStringLiteral("The recording could not be saved as \"%1\";\nthe file was left "
                              "unchanged.")
                   .arg(path)
            << MessageButtons::Ok << true
            << QStringList{QStringLiteral("\"/home/trainee/"), QStringLiteral("rec.csv\";"),
                           QStringLiteral("the file was left unchanged.")};
        QTest::newRow("4000-byte path with blanks, question")
            << QStringLiteral("The file \"%1\" exists.\nReplace it?").arg(spaced)
            << MessageButtons::YesNo << true
            << QStringList{QStringLiteral("The file \"/home/trainee/"),
                           QStringLiteral("rec.csv\" exists.\nReplace it?")};
        // Two hundred short lines are too tall rather than too wide; the first and the last line
        // must both remain in the shortened text.
        QTest::newRow("200 lines")
            << lines.join(QLatin1Char('\n')) << MessageButtons::OkCancel << true
            << QStringList{QStringLiteral("line 1\n"), QStringLiteral("\nline 200")};
    }
    void boxFitsTheScreen() {
        QFETCH(QString, text);
        QFETCH(MessageButtons, buttons);
        QFETCH(bool, shortened);
        QFETCH(QStringList, kept);
        QWidget owner;
        // A small owner near the top-left corner, shown and registered, gives the box a real
        // parent to centre on.
        owner.setGeometry(QRect(QPoint(40, 40), QSize(300, 200)));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QtMessageSink sink;
        const int core = 0;
        sink.registerOwner(&core, &owner);
        const std::unique_ptr<QMessageBox> box =
            sink.makeBox({"Caption", text.toStdString(), MessageIcon::Exclamation, buttons, &core});
        // Waiting for exposure makes frameGeometry include the window frame and screen() give the
        // screen the box is really on.
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect available = box->screen()->availableGeometry();
        QAbstractButton* details = nullptr;
        // QMessageBox gives its details button the action role when detailed text is set; none of
        // the standard buttons used here have that role, so details stays null exactly when there
        // are no details.
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                details = button;
            }
        }
        // The same checks run with details closed and then opened, since opening them makes the
        // box larger; a box without details stops after the first pass.
        for (const bool opened : {false, true}) {
            if (opened) {
                if (details == nullptr) {
                    break;
                }
                details->click();
                // Processing events lets the box take its new size before it is measured.
                QCoreApplication::processEvents();
            }
            const QString state =
                opened ? QStringLiteral("details open") : QStringLiteral("closed");
            // On failure the message gives the state, the frame's size and position and the
            // available area's size.
            QVERIFY2(available.contains(box->frameGeometry()),
                     qPrintable(QStringLiteral("%1: box %2 x %3 at %4, %5 on %6 x %7")
                                    .arg(state)
                                    .arg(box->frameGeometry().width())
                                    .arg(box->frameGeometry().height())
                                    .arg(box->frameGeometry().x())
                                    .arg(box->frameGeometry().y())
                                    .arg(available.width())
                                    .arg(available.height())));
            for (QAbstractButton* button : box->buttons()) {
                QVERIFY2(inside(available, *button), qPrintable(state + ": " + button->text()));
            }
        }
        for (const QString& part : kept) {
            QVERIFY2(box->text().contains(part), qPrintable(part));
        }
        // Together with the next two checks: a shortened box carries the full text as details,
        // shows text that differs from it and has a details button; an unshortened box has none of
        // these.
        QCOMPARE(box->detailedText(), shortened ? text : QString());
        QCOMPARE(box->text() == text, !shortened);
        QCOMPARE(details != nullptr, shortened);
    }

    // A box closed without a button answers No to a question, so that nothing is done that the
    // user did not agree to.
    void answersFollowTheButtons_data() {
        // A result of QDialog::Rejected stands for a box closed without a button; the rows show it
        // answers No for Yes/No and Ok for both OK and OK/Cancel, not Cancel.
        QTest::addColumn<int>("result");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << MessageButtons::YesNo
                             << MessageAnswer::Yes;
        QTest::newRow("No") << int(QMessageBox::No) << MessageButtons::YesNo << MessageAnswer::No;
        QTest::newRow("OK") << int(QMessageBox::Ok) << MessageButtons::OkCancel
                            << MessageAnswer::Ok;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << MessageButtons::OkCancel
                                << MessageAnswer::Cancel;
        QTest::newRow("question closed")
            << int(QDialog::Rejected) << MessageButtons::YesNo << MessageAnswer::No;
        QTest::newRow("OK box closed")
            << int(QDialog::Rejected) << MessageButtons::Ok << MessageAnswer::Ok;
        QTest::newRow("OK/Cancel box closed")
            << int(QDialog::Rejected) << MessageButtons::OkCancel << MessageAnswer::Ok;
    }
    void answersFollowTheButtons() {
        QFETCH(int, result);
        QFETCH(MessageButtons, buttons);
        QFETCH(MessageAnswer, answer);
        // answerOf is static, so the mapping is checked without building any box.
        QCOMPARE(QtMessageSink::answerOf(result, buttons), answer);
    }
};

// The moc output included after this macro gives the Q_OBJECT class defined in this source file
// its meta-object code, which QtTest needs to find the slots.
KELVRA_QTEST_MAIN(PlatformQtTest)
#include "test_platform_qt.moc"
