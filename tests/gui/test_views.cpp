// The views over the simulator: layout in dialog units, input reaching the right commands,
// texts following the language, message boxes through a recording sink.
#include "kelvra/controls/bitbutton.h"
#include "kelvra/controls/displaywnd.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/vantorwnd.h"
#include "kelvra/shell/application.h"
#include "kelvra/shell/dialogunits.h"
#include "kelvra/shell/languagedlg.h"
#include "kelvra/shell/main_window.h"
#include "kelvra/shell/mainwnd.h"
#include "kelvra/shell/netpanelwnd.h"
#include "kelvra/shell/nominalvoltagedlg.h"
#include "kelvra/shell/scrollsurface.h"
#include "kelvra/trafo/trafownd.h"
#include "platform/qt/focus_line_edit.h"
#include "tests/support/recording_sink.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace kelvra;

class ViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits({6, 12});
    }
    void init() { LanguageIndex = 1; }
    void cleanup() { ResetGlobalSettings(); }

    void unitGeometry_data() {
        QTest::addColumn<int>("units");
        QTest::newRow("one unit") << 1;
        QTest::newRow("three units") << 3;
        QTest::newRow("ten units") << 10;
    }
    void unitGeometry() {
        QFETCH(int, units);
        Simulation sim(units);
        MainWnd wnd(sim, nullptr);
        for (int i = 0; i < units; ++i) {
            QCOMPARE(wnd.vantorWnd(i)->geometry(), dluRect(10, 20 + 50 * i, 50, 45));
            QCOMPARE(wnd.trafoWnd(i)->geometry(), dluRect(60, 22 + 50 * i, 50, 43));
            QCOMPARE(wnd.unitDisplay(i)->geometry(), dluRect(120, 15 + 50 * i, 60, 20));
        }
        QCOMPARE(wnd.surface()->contentSize(),
                 QSize(dluX(340), dluY(190 + 50 * std::max(0, units - 3))));
        QCOMPARE(wnd.networkDisplay(12)->geometry(), dluRect(267, 50, 70, 20));
        QCOMPARE(wnd.loadPanel()->geometry(), dluRect(266, 110, 72, 80));
        QCOMPARE(wnd.linePanel()->geometry(), dluRect(193, 110, 72, 80));
        QCOMPARE(wnd.surface()->verticalScrollBar()->singleStep(), 2);
        QCOMPARE(wnd.surface()->verticalScrollBar()->pageStep(), 20);
    }

    void addAndRemoveUnits() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.command(702);
        QVERIFY(wnd.trafoWnd(3) != nullptr);
        QCOMPARE(wnd.trafoWnd(3)->geometry(), dluRect(60, 172, 50, 43));
        QCOMPARE(wnd.surface()->contentSize().height(), dluY(240));
        wnd.command(703);
        QVERIFY(wnd.trafoWnd(3) == nullptr);
        QCOMPARE(wnd.surface()->contentSize().height(), dluY(190));
        for (int i = 0; i < 10; ++i) {
            wnd.command(703);
        }
        QCOMPARE(sim.mainWindow().unitCount(), 1);
    }

    void addEleventhUnitWarns() {
        test::RecordingSink sink;
        Simulation sim(10);
        MainWnd wnd(sim, nullptr);
        wnd.command(702);
        QCOMPARE(sim.mainWindow().unitCount(), 10);
        QCOMPARE(sink.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(sink.messages[0].text),
                 QString::fromUtf8(GetString(1012, 2)));
    }

    void panelFieldsAndScrollBars_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("messages");
        QTest::newRow("Iw above the scale") << 20 << "1500"
                                            << "1000" << 0;
        QTest::newRow("Iw negative") << 20 << "-5"
                                     << "0" << 0;
        QTest::newRow("Ib below the scale") << 21 << "-1200"
                                            << "-1000" << 0;
        QTest::newRow("not a number") << 20 << "abc"
                                      << "0" << 1;
    }
    void panelFieldsAndScrollBars() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, messages);
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        FocusLineEdit* edit = wnd.loadPanel()->field(field);
        edit->setText(typed);
        emit edit->left();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(static_cast<int>(sink.messages.size()), messages);
        QCOMPARE(wnd.loadPanel()->scrollBar(field == 20 ? 26 : 27)->value(),
                 sim.loadPanel().scrollPosition(field == 20 ? 26 : 27));
    }

    void scrollBarLineStepChangesLoad() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QScrollBar* bar = wnd.loadPanel()->scrollBar(26);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // line up: +1 A
        QCOMPARE(wnd.loadPanel()->field(20)->text(), QStringLiteral("1"));
        bar->triggerAction(QAbstractSlider::SliderPageStepSub); // page up: +10 A
        QCOMPARE(wnd.loadPanel()->field(20)->text(), QStringLiteral("11"));
        QCOMPARE(bar->value(), sim.loadPanel().scrollPosition(26));
        bar->triggerAction(QAbstractSlider::SliderToMaximum); // bottom: the lower end
        QCOMPARE(wnd.loadPanel()->field(20)->text(), QStringLiteral("0"));
    }

    void manualRaiseThroughDialog() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        auto& regulator = *sim.mainWindow().vantorWindow(0);
        regulator.command(203);
        ManualDlg* dialog = wnd.vantorWnd(0)->manualDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("A:> Manu:"));
        QTest::mouseClick(dialog->raiseButton(), Qt::LeftButton);
        QVERIFY(sim.kernel().hasPosted());
        sim.kernel().drainPosted();
        QVERIFY(regulator.commandTimerRunning());
        sim.runUntil(3000);
        QCOMPARE(sim.mainWindow().trafoWindow(0)->trafo().tapPosition(), 1);
        QTest::mouseClick(dialog->autoButton(), Qt::LeftButton);
        sim.kernel().drainPosted();
        QVERIFY(!regulator.manualDialogOpen());
    }

    void bitButtonPressDragSpace() {
        QWidget parent;
        BitButton button(201, &parent);
        button.setGeometry(0, 0, 30, 20);
        QSignalSpy spy(&button, &BitButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.isPressed());
        QMouseEvent away(QEvent::MouseMove, QPointF(100, 100), QPointF(100, 100), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &away);
        QVERIFY(!button.isPressed());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 201);
        QTest::keyClick(&button, Qt::Key_Tab);
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(spy.count(), 2);
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&button, &in);
        QVERIFY(button.hasFocusBit());
        QCOMPARE(button.idWord(), 201 | BitButton::kFocusBit);
    }

    void languageSwitchRelabels() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.setModalRunner([](QDialog& dialog) {
            auto* language = qobject_cast<LanguageDlg*>(&dialog);
            if (language != nullptr) {
                language->choices()->button(31)->setChecked(true);
                language->button(1);
            }
            return dialog.result();
        });
        QCOMPARE(wnd.menuBar()->actions().first()->text(), QStringLiteral("&File"));
        wnd.command(801);
        QCOMPARE(LanguageIndex, 0);
        QCOMPARE(wnd.menuBar()->actions().first()->text(), QStringLiteral("&Datei"));
        QCOMPARE(wnd.loadPanel()->label(0)->text(), QStringLiteral("Nennstrom[A]"));
        double stored = -1;
        Inits().GetVar(kVarLanguage, stored);
        QCOMPARE(stored, 0.0);
    }

    void nominalVoltageThroughDialog() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.setModalRunner([](QDialog& dialog) {
            if (auto* nominal = qobject_cast<NominalVoltageDlg*>(&dialog)) {
                nominal->combo()->setEditText(QStringLiteral("15 kV"));
                nominal->button(1);
            }
            return dialog.result();
        });
        wnd.command(701);
        QCOMPARE(Globals().nominalVoltage(), 15000.0);
    }
};

QTEST_MAIN(ViewsTest)
#include "test_views.moc"
