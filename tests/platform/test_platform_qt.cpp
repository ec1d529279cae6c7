// SPDX-License-Identifier: MIT
// The Qt layer shared by Kelvra and the installer: the one dialog-unit rule and the one message
// box, set apart only by each program's style.
#include "platform/qt/dialog_units_view.h"
#include "platform/qt/message_sink_view.h"
#include "tests/support/qtest_main.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QTest>

#include <memory>

using namespace kelvra;

Q_DECLARE_METATYPE(kelvra::MessageButtons)
Q_DECLARE_METATYPE(kelvra::MessageIcon)
Q_DECLARE_METATYPE(kelvra::MessageAnswer)

namespace {

// A program's own labels: some buttons get a text, the others keep Qt's.
QString germanLabel(QMessageBox::StandardButton button) {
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

Message question(MessageOwner owner) {
    return {"Caption", "Text", MessageIcon::Question, MessageButtons::YesNo, owner};
}

} // namespace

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
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(pixels))) << pixels;
        }
    }
    void baseUnitsFollowTheRule() {
        QFETCH(int, pixels);
        QFont font = DialogFont();
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const int extent = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const DialogBaseUnits units = ComputeDialogBaseUnits(font);
        QCOMPARE(units.x, (2 * extent + 52) / (2 * 52));
        QCOMPARE(units.y, metrics.height());
    }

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
        QtMessageSink sink;
        const std::unique_ptr<QMessageBox> box =
            sink.makeBox({"Grüße", "Zeile 1\nZeile 2", icon, buttons, nullptr});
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
        QMessageBox plain;
        plain.setStandardButtons(box->standardButtons());
        QVERIFY(!box->buttons().isEmpty());
        for (QAbstractButton* button : box->buttons()) {
            const QMessageBox::StandardButton which = box->standardButton(button);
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
        active.show();
        active.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&active));
        const int core = 0;
        if (registered) {
            sink.registerOwner(&core, &owner);
        }
        sink.setFallbackParent(&fallback);
        const std::unique_ptr<QMessageBox> box = sink.makeBox(question(&core));
        QVERIFY(box->parentWidget() != nullptr);
        QCOMPARE(box->parentWidget()->objectName(), parent);
    }

    // A window that is gone, or unregistered, no longer takes its boxes; without any window a
    // box has no parent.
    void boxOutlivesItsWindows() {
        QtMessageSink sink;
        const int core = 0;
        auto fallback = std::make_unique<QWidget>();
        sink.setFallbackParent(fallback.get());
        {
            QWidget owner;
            sink.registerOwner(&core, &owner);
            QCOMPARE(sink.widgetFor(&core), &owner);
        }
        QCOMPARE(sink.widgetFor(&core), fallback.get());
        QWidget again;
        sink.registerOwner(&core, &again);
        sink.unregisterOwner(&core);
        QCOMPARE(sink.widgetFor(&core), fallback.get());
        fallback.reset();
        QCOMPARE(sink.widgetFor(&core), nullptr);
        QCOMPARE(sink.makeBox(question(&core))->parentWidget(), nullptr);
    }

    // A box closed without a button answers No to a question, so that nothing is done that the
    // user did not agree to.
    void answersFollowTheButtons_data() {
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
        QCOMPARE(QtMessageSink::answerOf(result, buttons), answer);
    }
};

KELVRA_QTEST_MAIN(PlatformQtTest)
#include "test_platform_qt.moc"
