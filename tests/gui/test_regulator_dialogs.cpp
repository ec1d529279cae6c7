// SPDX-License-Identifier: MIT
// The regulator dialogs as the user meets them: layout in dialog units, texts per language,
// keys, the buttons, the page selector, and the ways in from the panel menu and the main menu.
// No dialog enters a modal loop: a runner plays the user's part and ends it.
#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/ctdlg_view.h"
#include "kelvra/regulator/pagedlg_view.h"
#include "kelvra/regulator/setupdlg_view.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "platform/qt/focus_line_edit_view.h"
#include "tests/support/help_fixture.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvra;

namespace {

// Reads a regulator variable of one unit through the main window's regulator window. v starts at
// 0, so the result is 0 if GetVar leaves it untouched.
double var(Simulation& sim, int unit, std::uint32_t id) {
    double v = 0;
    sim.mainWindow().vantorWindow(unit)->vantor().GetVar(id, v);
    return v;
}

// Writes straight into the regulator of the given unit, so a dialog opened afterwards finds the
// value already stored.
void setVar(Simulation& sim, int unit, std::uint32_t id, double value) {
    sim.mainWindow().vantorWindow(unit)->vantor().SetVar(id, value);
}

// The user chooses a page in the selector.
void choosePage(PageDlg& page, int index) {
    // setCurrentIndex alone does not emit activated, because Qt sends that signal only for user
    // interaction. Emitting it by hand makes the dialog react as if the user had picked the entry.
    page.selector()->setCurrentIndex(index);
    emit page.selector()->activated(index);
}

// Names of the widgets that Tab visits, from the first one on, once round.
QStringList tabChain(QWidget* dialog, QWidget* first) {
    // Walks nextInFocusChain from first until it comes back to first. Each widget in the dialog's
    // window that is enabled and takes Tab focus is named: a BitButton by its id, another button
    // by its text, anything else by its objectName. Unnamed widgets therefore show up as empty
    // strings in the expected lists.
    QStringList names;
    QWidget* w = first;
    do {
        // The dialog itself and widgets of other windows are skipped. The ring may pass through
        // them, but Tab never lands there.
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0 && w->window() == dialog &&
            w != dialog) {
            // BitButtons are tested first, so they are named by id and appear as "1", "2", "3" in
            // the expected orders.
            if (auto* b = qobject_cast<BitButton*>(w)) {
                names << QString::number(b->id());
            } else if (auto* r = qobject_cast<QAbstractButton*>(w)) {
                names << r->text();
            } else {
                names << w->objectName();
            }
        }
        w = w->nextInFocusChain();
    } while (w != first);
    return names;
}

} // namespace

// In Qt Test order, initTestCase runs once before all tests. init and cleanup wrap every test, and
// each slot ending in _data supplies the rows for the test of the same name.
class RegulatorDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Fixed dialog base units make every dluX, dluY and dluRect value below independent of the
        // font on the test machine.
        InitKelvraResources();
        setDialogBaseUnits({6, 12});
    }
    // Every test starts in language 1, which the text rows below show to be English.
    // textsFollowTheLanguage switches it per row.
    void init() { LanguageIndex = 1; }
    // Clears the modal runner, the browser opener, the help system switch and the global settings,
    // so a runner or setting from one test cannot reach the next one.
    void cleanup() {
        SetRegulatorModalRunner({});
        SetBrowserOpener({});
        Inits().SetVar(kVarHelpSystem, 0);
        ResetGlobalSettings();
    }

    // Each row gives the dialog number, its size in dialog units, one edit field with its
    // rectangle and enabled state, and the OK button's rectangle. 100 stands for the setup dialog
    // and 163 for the current transformer dialog. Any other number is passed to PageDlg as its
    // page.
    void geometryInDialogUnits_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("field");
        QTest::addColumn<QRect>("fieldRect");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QRect>("okRect");
        QTest::newRow("setup") << 100 << QSize(176, 108) << 301 << QRect(72, 7, 56, 12) << true
                               << QRect(146, 5, 26, 11);
        QTest::newRow("701 steepness") << 701 << QSize(154, 71) << 1001 << QRect(75, 34, 16, 11)
                                       << true << QRect(122, 5, 26, 11);
        QTest::newRow("704 limit disabled")
            << 704 << QSize(154, 77) << 1002 << QRect(71, 57, 22, 11) << false
            << QRect(122, 5, 26, 11);
        QTest::newRow("801 steepness display")
            << 801 << QSize(154, 98) << 2000 << QRect(77, 41, 26, 11) << false
            << QRect(122, 5, 26, 11);
        QTest::newRow("802 rated power") << 802 << QSize(154, 98) << 309 << QRect(72, 75, 31, 11)
                                         << true << QRect(122, 5, 26, 11);
        QTest::newRow("803 limit") << 803 << QSize(154, 98) << 2033 << QRect(77, 55, 26, 11) << true
                                   << QRect(122, 5, 26, 11);
        QTest::newRow("804 power factor") << 804 << QSize(154, 98) << 2044 << QRect(61, 77, 21, 11)
                                          << true << QRect(122, 5, 26, 11);
        QTest::newRow("current transformer")
            << 163 << QSize(150, 50) << 401 << QRect(76, 10, 33, 11) << true
            << QRect(120, 5, 26, 11);
    }
    void geometryInDialogUnits() {
        QFETCH(int, dialog);
        QFETCH(QSize, size);
        QFETCH(int, field);
        QFETCH(QRect, fieldRect);
        QFETCH(bool, editable);
        QFETCH(QRect, okRect);
        // Three units exist, and every dialog here is opened for unit 0.
        Simulation sim(3);
        std::unique_ptr<RegulatorDlg> dlg;
        if (dialog == 100) {
            dlg = std::make_unique<SetupDlg>(0, nullptr);
        } else if (dialog == 163) {
            dlg = std::make_unique<CtDlg>(0, nullptr);
        } else {
            dlg = std::make_unique<PageDlg>(dialog, 0, nullptr);
        }
        // The expected size is converted with the same dialog-unit helpers, so the comparison
        // holds for the base units set in initTestCase.
        QCOMPARE(dlg->size(), QSize(dluX(size.width()), dluY(size.height())));
        FocusLineEdit* edit = dlg->field(static_cast<std::uint32_t>(field));
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->geometry(),
                 dluRect(fieldRect.x(), fieldRect.y(), fieldRect.width(), fieldRect.height()));
        QCOMPARE(edit->isEnabled(), editable);
        // Every field checked here must be right-aligned, whatever its enabled state.
        QVERIFY(edit->alignment() & Qt::AlignRight);
        // bitButton(1) is the OK button, as the clicks in later tests show.
        QCOMPARE(dlg->bitButton(1)->geometry(),
                 dluRect(okRect.x(), okRect.y(), okRect.width(), okRect.height()));
        // Only page dialogs have the selector, so setup and current transformer skip this check.
        if (dialog != 100 && dialog != 163) {
            auto* page = static_cast<PageDlg*>(dlg.get());
            QCOMPARE(page->selector()->geometry().topLeft(), QPoint(dluX(6), dluY(7)));
            QCOMPARE(page->selector()->width(), dluX(97));
        }
    }

    // Checks the setup dialog's two selection combos, the two small P buttons (bitButton 4 and 5),
    // bitButton 3 and the label next to combo 306, all in dialog units.
    void setupLayoutOfSelectionsAndPButtons() {
        Simulation sim(3);
        SetupDlg dlg(0, nullptr);
        QCOMPARE(dlg.combo(303)->geometry().topLeft(), QPoint(dluX(72), dluY(49)));
        QCOMPARE(dlg.combo(306)->geometry().topLeft(), QPoint(dluX(72), dluY(89)));
        QCOMPARE(dlg.bitButton(4)->geometry(), dluRect(129, 70, 10, 10));
        QCOMPARE(dlg.bitButton(5)->geometry(), dluRect(129, 90, 10, 10));
        QCOMPARE(dlg.bitButton(3)->geometry(), dluRect(146, 92, 26, 11));
        QCOMPARE(dlg.label(3006)->geometry(), dluRect(7, 91, 58, 8));
    }

    // Each row sets the language and opens one dialog for one unit. It expects the caption, one
    // label's text and the entries of a list. The caption's prefix follows the unit: 0 gives
    // "A:>", 2 gives "C:>", 9 gives "K:>", and 64 gives "All VANTORs:>".
    void textsFollowTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("labelId");
        QTest::addColumn<QString>("labelText");
        QTest::addColumn<QStringList>("list"); // setup: combo 305; pages: the selector
        // Language 0 shows German, 1 English and 2 Spanish in these rows.
        QTest::newRow("setup German")
            << 0 << 100 << 0 << "A:> Grundkonfiguration:" << 3002 << "zul. Regelabw.:"
            << QStringList{"<keiner>", "Scheinstrom", "Wirkstrom", "Blindstrom", "LDC"};
        QTest::newRow("setup English, all")
            << 1 << 100 << 64 << "All VANTORs:> Basic Configuration:" << 3005
            << "Current-influence:"
            << QStringList{"<none>", "App. Curr.", "Act. Curr.", "React. Curr.", "LDC"};
        QTest::newRow("setup Spanish")
            << 2 << 100 << 2 << "C:> Configuración básica:" << 3003 << "Tipo regulación:"
            << QStringList{"<ninguno>", "Corriente ap.", "Corriente act.", "Corriente react.",
                           "LDC"};
        QTest::newRow("701 German")
            << 0 << 701 << 7 << "I:> Parametrierung:" << 3014
            << "Steilheit bei In:" << QStringList{"(Schein-)Strom:", "LDC:"};
        QTest::newRow("704 Spanish") << 2 << 704 << 0 << "A:> Parámetros:" << 3015 << "Límite"
                                     << QStringList{"Corriente:", "LDC:"};
        QTest::newRow("802 English")
            << 1 << 802 << 1 << "B:> Parameters:" << 3022 << "Infl. (Icirc=In/10):"
            << QStringList{"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"};
        QTest::newRow("804 Spanish")
            << 2 << 804 << 0 << "A:> Parámetros:" << 3030 << "cos(p) (Red)"
            << QStringList{"d I:", "d Isin(p) [S]:", "d Isin(p):", "d cos(p):"};
        // Unit 9 only exists because the simulation below is built with ten units.
        QTest::newRow("current transformer Spanish")
            << 2 << 163 << 9 << "K:> Trafo de corriente:" << 3008
            << "Conversión (knI):" << QStringList{};
        // The current transformer dialog has no list, so its rows carry an empty one and the list
        // check is skipped.
        QTest::newRow("current transformer German")
            << 0 << 163 << 0 << "A:> Stromwandler:" << 3009 << "Meßbereich:" << QStringList{};
    }
    void textsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(int, dialog);
        QFETCH(int, parameter);
        QFETCH(QString, caption);
        QFETCH(int, labelId);
        QFETCH(QString, labelText);
        QFETCH(QStringList, list);
        // Ten units are needed for the row that opens unit 9.
        Simulation sim(10);
        // Set after init, so it overrides the default language 1 for this row only.
        LanguageIndex = language;
        std::unique_ptr<RegulatorDlg> dlg;
        QComboBox* combo = nullptr;
        const auto p = static_cast<std::uint16_t>(parameter);
        if (dialog == 100) {
            auto setup = std::make_unique<SetupDlg>(p, nullptr);
            // For the setup dialog the list compared is combo 305, for pages it is the selector,
            // and the current transformer dialog leaves combo null.
            combo = setup->combo(305);
            dlg = std::move(setup);
        } else if (dialog == 163) {
            dlg = std::make_unique<CtDlg>(p, nullptr);
        } else {
            auto page = std::make_unique<PageDlg>(dialog, p, nullptr);
            combo = page->selector();
            dlg = std::move(page);
        }
        QCOMPARE(dlg->windowTitle(), caption);
        QVERIFY(dlg->label(labelId) != nullptr);
        QCOMPARE(dlg->label(labelId)->text(), labelText);
        if (combo != nullptr) {
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) {
                shown << combo->itemText(i);
            }
            QCOMPARE(shown, list);
        }
    }

    // Values written into unit 1 before opening must show up as the initial state of all three
    // dialog kinds. The stored IAngle of -0.6 with NetzCos 0.8 yields the second radio button,
    // 2046, and the cos field text "0.80". The stored IRange of 1 checks button 403, while button
    // 402 is labelled 1A.
    void openingSelectsStoredValues() {
        Simulation sim(3);
        setVar(sim, 1, kVarRegZeitverhalten, kTimeLinear);
        setVar(sim, 1, kVarRegStromPrg, kInfluenceLdc);
        setVar(sim, 1, kVarRegParaPrg, kProgramDICapacitive);
        setVar(sim, 1, kVarRegNetzCos, 0.8);
        setVar(sim, 1, kVarRegIAngle, -0.6);
        setVar(sim, 1, kVarRegIRange, 1);
        SetupDlg setup(1, nullptr);
        QCOMPARE(setup.combo(303)->currentIndex(), kTimeLinear);
        QCOMPARE(setup.combo(305)->currentIndex(), kInfluenceLdc);
        QCOMPARE(setup.combo(306)->currentText(), QStringLiteral("d I"));
        PageDlg page(804, 1, nullptr);
        QCOMPARE(page.selector()->currentText(), QStringLiteral("d cos(p):"));
        QCOMPARE(page.powerFactorKind()->checkedId(), 2046);
        QCOMPARE(page.field(2044)->text(), QStringLiteral("0.80"));
        CtDlg ct(1, nullptr);
        QCOMPARE(ct.range()->checkedId(), 403);
        QCOMPARE(ct.range()->button(402)->text(), QStringLiteral("1A"));
    }

    // Each row lists the names tabChain should collect, starting at the given first widget.
    // Numbers are field ids for setup and BitButton ids for the buttons. Empty strings are unnamed
    // widgets.
    void tabOrder_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QStringList>("order");
        // In the setup dialog, field 304 comes before combo 303. P button 4 follows combo 305, and
        // P button 5 follows combo 306.
        QTest::newRow("setup") << 100 << QStringList{"301", "302", "304", "303", "305", "4",
                                                     "306", "5",   "1",   "2",   "3"};
        QTest::newRow("801") << 801 << QStringList{"700", "", "", "", "1", "2", "3"};
        QTest::newRow("804") << 804 << QStringList{"700", "", "", "", "ind", "cap", "1", "2", "3"};
        QTest::newRow("current transformer") << 163 << QStringList{"", "1A", "5A", "1", "2", "3"};
    }
    void tabOrder() {
        QFETCH(int, dialog);
        QFETCH(QStringList, order);
        Simulation sim(3);
        std::unique_ptr<RegulatorDlg> dlg;
        QWidget* first = nullptr;
        if (dialog == 100) {
            auto setup = std::make_unique<SetupDlg>(0, nullptr);
            // Edits carry no names; name them by their ids for the comparison.
            for (std::uint32_t id : {301u, 302u, 304u}) {
                setup->field(id)->setObjectName(QString::number(id));
            }
            // The setup dialog is walked from field 301, the current transformer dialog from field
            // 401, and page dialogs from the selector.
            first = setup->field(301);
            dlg = std::move(setup);
        } else if (dialog == 163) {
            dlg = std::make_unique<CtDlg>(0, nullptr);
            first = dlg->field(401);
        } else {
            auto page = std::make_unique<PageDlg>(dialog, 0, nullptr);
            first = page->selector();
            dlg = std::move(page);
        }
        QCOMPARE(tabChain(dlg.get(), first), order);
        // The keyboard user starts in the first field to edit.
        const std::uint32_t firstEdit = dialog == 100 ? 301 : dialog == 163 ? 401 : 2001;
        // Page 804 is left out of the focus check. Every other dialog must start with focus in
        // firstEdit.
        if (dialog != 804) {
            QCOMPARE(dlg->focusWidget(), dlg->field(firstEdit));
        }
    }

    // Both ways of confirming must lead to the same refusal.
    void okShowsRangeMessageAndStaysOpen_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("OK clicked") << false;
        QTest::newRow("Enter in the field") << true;
    }
    // Typing 200 into field 301 and confirming yields exactly one recorded message. The field
    // shows 150.0, unit 0 holds 150, and the dialog stays open with its model still held. A second
    // OK, with 150.0 in the field, closes it with result 1 and releases the model.
    void okShowsRangeMessageAndStaysOpen() {
        QFETCH(bool, byEnter);
        // The sink is created before the dialog so it captures the message that OK or Enter
        // produces.
        test::RecordingSink sink;
        Simulation sim(3);
        SetupDlg dlg(0, nullptr);
        dlg.field(301)->setText(QStringLiteral("200"));
        if (byEnter) {
            QTest::keyClick(dlg.field(301), Qt::Key_Return);
        } else {
            QTest::mouseClick(dlg.bitButton(1), Qt::LeftButton);
        }
        QCOMPARE(sink.texts(),
                 std::vector<std::string>{FormatText(GetString(1001, 2), {GetString(101, 3)})});
        QCOMPARE(dlg.field(301)->text(), QStringLiteral("150.0"));
        QCOMPARE(var(sim, 0, kVarRegSollwert), 150.0);
        QCOMPARE(dlg.result(), 0); // still open
        // A model that is still available means the dialog's slot is still taken. After closing it
        // must be free again.
        QVERIFY(dlg.model().available());
        QTest::mouseClick(dlg.bitButton(1), Qt::LeftButton);
        QCOMPARE(dlg.result(), 1);
        QVERIFY(!dlg.model().available());
    }

    // Each row types text into one page field. It gives the text expected after the field is left
    // and the steepness text field 2000 must then show. Typed 12000 is shown as 9999, non-numeric
    // input as 0, and 0 A makes the steepness display "---".
    void leavingAFieldReformatsAndUpdatesSteepness_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("steepness");
        QTest::newRow("801, 20 A") << 801 << 2001 << "20"
                                   << "20"
                                   << "3.0";
        QTest::newRow("801, 0 A") << 801 << 2001 << "0"
                                  << "0"
                                  << "---";
        QTest::newRow("802, above the maximum") << 802 << 2021 << "12000"
                                                << "9999"
                                                << "0.0";
        QTest::newRow("803, not a number") << 803 << 2031 << "abc"
                                           << "0"
                                           << "---";
        QTest::newRow("804, 6 A") << 804 << 2041 << "6"
                                  << "6"
                                  << "10.0";
    }
    // Leaving a field only reformats it and recomputes the display. There is no message, and the
    // stored value of that field stays at 20.
    void leavingAFieldReformatsAndUpdatesSteepness() {
        QFETCH(int, page);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, steepness);
        test::RecordingSink sink;
        Simulation sim(3);
        PageDlg dlg(page, 0, nullptr);
        QCOMPARE(dlg.field(2000)->text(), QStringLiteral("3.0")); // from the stored 20 A
        FocusLineEdit* edit = dlg.field(static_cast<std::uint32_t>(field));
        QVERIFY(edit != nullptr);
        edit->setText(typed);
        // Emitting left stands in for focus leaving the edit, which is what triggers the
        // reformatting.
        emit edit->left();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(dlg.field(2000)->text(), steepness);
        QVERIFY(sink.messages.empty());
        QCOMPARE(var(sim, 0, static_cast<std::uint32_t>(field)), 20.0); // nothing stored
    }

    // Each row names the help page that F1 must open for that dialog.
    void keysCancelAndHelp_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("page");
        QTest::newRow("setup") << 100 << QStringLiteral("HLP_VANTOR_MAIN.htm");
        QTest::newRow("current influence 701") << 701 << QStringLiteral("HLP_CURR_PRG.htm");
        QTest::newRow("current influence 704") << 704 << QStringLiteral("HLP_CURR_PRG.htm");
        QTest::newRow("parallel program 803") << 803 << QStringLiteral("HLP_PARA_PARAM.htm");
        QTest::newRow("current transformer") << 163 << QStringLiteral("HLP_VANTOR_KNI.htm");
    }
    void keysCancelAndHelp() {
        QFETCH(int, dialog);
        QFETCH(QString, page);
        Simulation sim(3);
        test::HelpFixture pages; // the browser is only asked for pages that exist
        // The help fixture's program dir is used only for this test and is reset to empty at its
        // end, since cleanup does not reset it.
        SetProgramDir(pages.programDir());
        // Help system 1 is switched on for this test only; cleanup sets it back to 0.
        Inits().SetVar(kVarHelpSystem, 1);
        std::vector<QUrl> opened;
        // The opener records each URL instead of starting a browser and reports success.
        SetBrowserOpener([&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        std::unique_ptr<RegulatorDlg> dlg;
        if (dialog == 100) {
            dlg = std::make_unique<SetupDlg>(1, nullptr);
        } else if (dialog == 163) {
            dlg = std::make_unique<CtDlg>(1, nullptr);
        } else {
            dlg = std::make_unique<PageDlg>(dialog, 1, nullptr);
        }
        // The first field in the model's store order gets an edited value, so Cancel can be shown
        // to drop it.
        const std::uint32_t first = dlg->model().storeOrder().front();
        const double before = var(sim, 1, first);
        dlg->field(first)->setText(QStringLiteral("3"));
        // F1 opens exactly one page and leaves the dialog open with result 0.
        QTest::keyClick(dlg.get(), Qt::Key_F1);
        QCOMPARE(opened.size(), std::size_t{1});
        QVERIFY2(opened.back().toString().endsWith(page), qPrintable(opened.back().toString()));
        QCOMPARE(dlg->result(), 0); // help leaves the dialog open
        // Escape ends the dialog with result 2, releases the model and stores nothing, so the unit
        // still holds its earlier value.
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QCOMPARE(dlg->result(), 2);
        QVERIFY(!dlg->model().available());
        QCOMPARE(var(sim, 1, first), before); // Cancel stored nothing
        SetProgramDir("");
    }

    void selectorSwitchesFrom801To804AndCancelClosesBoth() {
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr); // its regulator windows open the dialogs
        QStringList opened;
        // The runner replaces the modal loop. Pressing button 5 in setup opens the page dialog
        // through the same runner before button(5) returns, which is why "setup again" is always
        // recorded after the page entries. Button 2 then cancels the setup.
        SetRegulatorModalRunner([&](QDialog& dialog) {
            if (auto* setup = qobject_cast<SetupDlg*>(&dialog)) {
                opened << QStringLiteral("setup");
                setup->combo(306)->setCurrentIndex(kProgramDI);
                setup->button(5);
                // Back in "Grundkonfiguration" after the pages.
                opened << QStringLiteral("setup again");
                setup->button(2);
            } else if (auto* page = qobject_cast<PageDlg*>(&dialog)) {
                opened << QString::number(page->model().dialogId()) + " " + page->windowTitle();
                // Choosing the page that is already shown must not switch or close anything.
                choosePage(*page, 0); // its own entry: nothing happens
                page->field(2001)->setText(QStringLiteral("30"));
                page->button(1); // OK ends the pages
            }
            return dialog.result();
        });
        // First round: OK on 801 ends the pages at once.
        sim.mainWindow().vantorWindow(1)->command(100);
        // OK on page 801 stores 30 in unit 1 even though the setup dialog around it is cancelled
        // afterwards.
        QCOMPARE(var(sim, 1, kVarRegIkrDI), 30.0);
        QCOMPARE(opened, (QStringList{"setup", "801 B:> Parameters:", "setup again"}));

        opened.clear();
        // Second round: the selector on 801 switches to 804 without 801 reopening, and Cancel on
        // 804 ends the pages.
        SetRegulatorModalRunner([&](QDialog& dialog) {
            if (auto* setup = qobject_cast<SetupDlg*>(&dialog)) {
                setup->combo(306)->setCurrentIndex(kProgramDI);
                setup->button(5);
                opened << QStringLiteral("setup again");
                setup->button(2);
            } else if (auto* page = qobject_cast<PageDlg*>(&dialog)) {
                opened << QString::number(page->model().dialogId());
                if (page->model().dialogId() == 801) {
                    choosePage(*page, 3); // "d cos(p):"
                } else {
                    page->button(2);
                }
            }
            return dialog.result();
        });
        sim.mainWindow().vantorWindow(1)->command(100);
        QCOMPARE(opened, (QStringList{"801", "804", "setup again"}));
        // No dialog of kinds 801, 804 or 100 is left registered after both rounds.
        QCOMPARE(RegulatorDialogKind(801).parameter(), kNoDialog);
        QCOMPARE(RegulatorDialogKind(804).parameter(), kNoDialog);
        QCOMPARE(RegulatorDialogKind(100).parameter(), kNoDialog);
        // The setup was cancelled both times, so the unit's parallel program stays kProgramNone
        // despite combo 306 being set to kProgramDI.
        QCOMPARE(sim.mainWindow().vantorWindow(1)->vantor().parallelProgram(), kProgramNone);
        // Neither round may produce a message.
        QVERIFY(sink.messages.empty());
    }

    // Influence and program are combo indexes for 305 and 306. The rows show index 3 and 1 opening
    // 701, index 4 opening 704, program 4 opening 802 and program 5 opening 803. Index 0 and
    // program 1 and 2 open no page.
    void pButtonsOpenNothingWithoutParameters_data() {
        QTest::addColumn<int>("influence");
        QTest::addColumn<int>("program");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("none, Master") << 0 << 2 << QStringList{};
        QTest::newRow("reactive, Slave") << 3 << 1 << QStringList{"701"};
        QTest::newRow("LDC, d Isin(p) [S]") << 4 << 4 << QStringList{"704", "802"};
        QTest::newRow("apparent, d Isin(p)") << 1 << 5 << QStringList{"701", "803"};
    }
    void pButtonsOpenNothingWithoutParameters() {
        QFETCH(int, influence);
        QFETCH(int, program);
        QFETCH(QStringList, pages);
        Simulation sim(3);
        QStringList opened;
        // Every page that opens is recorded and cancelled at once.
        SetRegulatorModalRunner([&](QDialog& dialog) {
            if (auto* page = qobject_cast<PageDlg*>(&dialog)) {
                opened << QString::number(page->model().dialogId());
                page->button(2);
            }
            return dialog.result();
        });
        SetupDlg setup(kAllUnits, nullptr);
        setup.combo(305)->setCurrentIndex(influence);
        setup.combo(306)->setCurrentIndex(program);
        // P button 4 opens the influence page and P button 5 the program page, in that order. The
        // setup dialog itself stays open with result 0.
        QTest::mouseClick(setup.bitButton(4), Qt::LeftButton);
        QTest::mouseClick(setup.bitButton(5), Qt::LeftButton);
        QCOMPARE(opened, pages);
        QCOMPARE(setup.result(), 0);
    }

    // Unit 2 starts with button 2045 checked. With cos 0.8 and button 2046 chosen, OK stores
    // -0.6435 as unit 2's angle, since acos(0.8) is about 0.6435 rad and this choice gives it a
    // negative sign. Unit 0 keeps 0.
    void page804StoresTheNetworkCurrentAngle() {
        Simulation sim(3);
        PageDlg page(804, 2, nullptr);
        QCOMPARE(page.powerFactorKind()->checkedId(), 2045);
        page.field(2044)->setText(QStringLiteral("0.8"));
        page.powerFactorKind()->button(2046)->click();
        QTest::mouseClick(page.bitButton(1), Qt::LeftButton);
        QCOMPARE(page.result(), 1);
        QVERIFY(std::fabs(var(sim, 2, kVarRegIAngle) - (-0.6435)) < 0.0001);
        QCOMPARE(var(sim, 0, kVarRegIAngle), 0.0);
    }

    void currentTransformerThroughThePanelMenu() {
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // The runner enters 300 in field 401, checks button 403 and presses OK.
        SetRegulatorModalRunner([](QDialog& dialog) {
            if (auto* ct = qobject_cast<CtDlg*>(&dialog)) {
                ct->field(401)->setText(QStringLiteral("300"));
                ct->range()->button(403)->click();
                ct->button(1);
            }
            return dialog.result();
        });
        // Command 102 of regulator window 2 opens the current transformer dialog for unit 2.
        sim.mainWindow().vantorWindow(2)->command(102);
        QCOMPARE(var(sim, 2, kVarRegknI), 300.0);
        // Button 403 sets a rated secondary current of 5 for unit 2.
        QCOMPARE(sim.mainWindow().vantorWindow(2)->vantor().ratedSecondaryCurrent(), 5.0);
        // Unit 1 keeps its 1000, so only unit 2 is changed.
        QCOMPARE(var(sim, 1, kVarRegknI), 1000.0);
    }

    void mainMenuConfiguresAllRegulators() {
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        QString caption;
        // The main window's own runner is used here, not the regulator runner.
        wnd.setModalRunner([&caption](QDialog& dialog) {
            if (auto* setup = qobject_cast<SetupDlg*>(&dialog)) {
                caption = setup->windowTitle();
                setup->field(301)->setText(QStringLiteral("104"));
                setup->combo(303)->setCurrentIndex(kTimeLinear);
                setup->combo(306)->setCurrentIndex(kProgramDIsinS);
                setup->button(1);
            }
            return dialog.result();
        });
        // Command 401 of the main window opens the setup dialog for all units, as its caption
        // shows.
        wnd.command(401);
        QCOMPARE(caption, QStringLiteral("All VANTORs:> Basic Configuration:"));
        // The set point, time behaviour and program value entered once reach each of the three
        // units.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(var(sim, i, kVarRegSollwert), 104.0);
            QCOMPARE(var(sim, i, kVarRegZeitverhalten), double{kTimeLinear});
            QCOMPARE(var(sim, i, kVarRegParaPrg), double{kProgramDIsinS});
        }
        QVERIFY(sink.messages.empty());
    }

    // Choosing kProgramMaster for all units still closes the dialog with OK, but records exactly
    // one message. The time behaviour and influence reach only unit 0. Units 1 and 2 keep
    // kTimeLintor and kInfluenceNone, and no unit's parallel program changes from kProgramNone.
    void masterForAllWarnsAndChangesOnlyTheFirst() {
        test::RecordingSink sink;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        int result = -1;
        wnd.setModalRunner([&result](QDialog& dialog) {
            if (auto* setup = qobject_cast<SetupDlg*>(&dialog)) {
                setup->combo(303)->setCurrentIndex(kTimeDutKonst);
                setup->combo(305)->setCurrentIndex(kInfluenceApparent);
                setup->combo(306)->setCurrentIndex(kProgramMaster);
                setup->button(1);
                // The result is read inside the runner, right after OK, while the dialog still
                // exists.
                result = setup->result();
            }
            return dialog.result();
        });
        wnd.command(401);
        QCOMPARE(result, 1);
        QCOMPARE(sink.texts(), std::vector<std::string>{GetString(5008, 8)});
        QCOMPARE(var(sim, 0, kVarRegZeitverhalten), double{kTimeDutKonst});
        QCOMPARE(var(sim, 0, kVarRegStromPrg), double{kInfluenceApparent});
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(var(sim, i, kVarRegZeitverhalten), double{kTimeLintor});
            QCOMPARE(var(sim, i, kVarRegStromPrg), double{kInfluenceNone});
        }
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sim.mainWindow().vantorWindow(i)->vantor().parallelProgram(), kProgramNone);
        }
    }

    void secondDialogOfAKindIsRefused() {
        Simulation sim(3);
        int runs = 0;
        // The runner only counts how often a dialog reaches its modal step.
        SetRegulatorModalRunner([&runs](QDialog& dialog) {
            ++runs;
            return dialog.result();
        });
        {
            // While a setup dialog exists for unit 0, OpenSetupDialog for unit 1 returns 0 without
            // running the runner. One setup dialog at a time is allowed, whatever the unit, and
            // the same holds for the current transformer dialog.
            SetupDlg open(0, nullptr);
            QVERIFY(open.available());
            QCOMPARE(OpenSetupDialog(1, nullptr), 0);
            QCOMPARE(runs, 0);
            CtDlg ct(0, nullptr);
            QCOMPARE(OpenCurrentTransformerDialog(2, nullptr), 0);
            QCOMPARE(runs, 0);
            PageDlg page(801, 0, nullptr);
            // A second 801 page, even for another unit, is unavailable, while page 802 is still
            // free. The refusal is per page kind.
            QVERIFY(!PageDlg(801, 1, nullptr).available());
            QVERIFY(PageDlg(802, 1, nullptr).available());
        }
        // Leaving the scope destroys the dialogs and frees their slots, so this call reaches the
        // runner.
        OpenSetupDialog(1, nullptr);
        QCOMPARE(runs, 1); // free again once the first one is gone
    }

    void stoppedOkThenCancelKeepsStoredValues() {
        test::RecordingSink sink;
        Simulation sim(3);
        // Page 802 opened for all units, so each stored value must appear in all three units.
        PageDlg page(802, kAllUnits, nullptr);
        page.field(2021)->setText(QStringLiteral("40"));
        page.field(2023)->setText(QStringLiteral("25"));
        page.field(309)->setText(QStringLiteral("630"));
        // OK stops with the dialog still open and one message. 40 in field 2021 is kept, 25 in
        // field 2023 is replaced by 20, and 630 in field 309 never reaches the units, which keep
        // 1000000.
        page.button(1);
        QCOMPARE(page.result(), 0);
        QCOMPARE(page.field(2023)->text(), QStringLiteral("20"));
        // Cancel after the stopped OK does not take back the value 40 already stored by the OK.
        page.button(2);
        QCOMPARE(page.result(), 2);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(var(sim, i, kVarRegIkrDS), 40.0);
            QCOMPARE(var(sim, i, kVarRegBgDS), 20.0);
            QCOMPARE(var(sim, i, kVarRegPNenn), 1000000.0);
        }
        QCOMPARE(sink.messages.size(), std::size_t{1});
    }
};

KELVRA_QTEST_MAIN(RegulatorDialogsTest)
#include "test_regulator_dialogs.moc"
