// SPDX-License-Identifier: MIT
// The help as the user meets it: F1 in every dialog with a Help button opens its topic's page
// in the help window, which can then be scrolled, navigated and closed while the dialog is
// still open; F1 in the main window opens the index; a page that cannot be found is told in
// the current language; the checks of help pages catch what they should.
//
// Input is sent to the windows' QWindow, the way the window system delivers it, so that Qt's
// blocking of windows under a modal dialog applies to it exactly as it does for a user. No
// dialog enters a modal loop: the runners show a dialog as exec() does and play the user.
#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/displaywnd_view.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/help/help_topics.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/pagedlg_view.h"
#include "kelvra/regulator/regulatordlg_view.h"
#include "kelvra/regulator/setupdlg_view.h"
#include "kelvra/regulator/vantorpanelwnd_view.h"
#include "kelvra/regulator/vantorwnd_view.h"
#include "kelvra/shell/application_view.h"
#include "kelvra/shell/mainwnd_view.h"
#include "kelvra/shell/scrollsurface_view.h"
#include "kelvra/trafo/trafownd_view.h"
#include "platform/qt/window_modal_view.h"
#include "tests/gui/help_page_check.h"
#include "tests/support/help_fixture.h"
#include "tests/support/qtest_main.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

#include <functional>
#include <memory>

using namespace kelvra;
using kelvra::test::HelpFixture;

namespace {

// Counts the mouse presses that reach any widget of one window.
class PressCounter : public QObject {
public:
    // The filter is installed on the application, so it sees every event sent to any object before
    // that object does, for as long as the counter lives.
    explicit PressCounter(QWidget* window) : m_window(window) {
        QApplication::instance()->installEventFilter(this);
    }
    ~PressCounter() override { QApplication::instance()->removeEventFilter(this); }
    // Mouse presses counted so far.
    int count = 0;

protected:
    // Counts a press only when its target is a widget whose top-level window is the watched one;
    // returning the base result never consumes the event, so the widget still gets the press.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

// A left click at a point of a widget, delivered through its top-level window.
void click(QWidget* widget, QPoint at) {
    // The point is mapped into the top-level window and sent to its QWindow; windowHandle() is
    // null until the window has been created, so the window must have been shown.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}
// Clicks the middle of the widget.
void click(QWidget* widget) {
    click(widget, widget->rect().center());
}

// The counter lives only for this one click, so the result is 1 when the press reached a widget of
// that window and 0 when modal blocking stopped it first; the release is not counted.
int pressesReaching(QWidget* widget) {
    PressCounter counter(widget->window());
    click(widget);
    return counter.count;
}

// Sent to the window's QWindow, so the focus widget of that window gets the key as from the
// keyboard.
void key(QWidget* window, Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window->windowHandle(), code, modifiers);
}

// The page the browser shows as a local path, comparable with the fixture's page paths; an address
// that is no local file gives an empty string.
QString localFile(const QTextBrowser* browser) {
    return browser->source().toLocalFile();
}

// What exec() does before its loop, then the user's part, then what ending the loop leaves.
int runAsExec(QDialog& dialog, const std::function<void(QDialog&)>& user) {
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.show();
    dialog.activateWindow();
    if (QTest::qWaitForWindowActive(&dialog)) {
        user(dialog);
    } else {
        QTest::qFail("the dialog did not come up", __FILE__, __LINE__);
    }
    if (dialog.isVisible()) {
        dialog.done(2);
    }
    dialog.setAttribute(Qt::WA_ShowModal, false);
    return dialog.result();
}

// Which way a dialog with a Help button is opened.
enum class Way {
    RegulatorsMenu,
    RegulatorPanel,
    InfluencePage,
    LdcPage,
    ParallelPage,
    CurrentTransformer,
    TransformersMenu,
    TransformerWindow,
    NominalVoltage,
    Language,
    DisplayMode,
};

} // namespace

// Lets Way be a column type of QTest data rows.
Q_DECLARE_METATYPE(Way)

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once: dialog base units come from the dialog font, and the fixed window title is what a
    // page without a title and every message box are compared with.
    void initTestCase() {
        InitKelvraResources();
        setDialogBaseUnits(LayoutBaseUnits(DialogFont()));
        WindowTitle = "Kelvra® 2.10";
    }
    // Runs before each test: language 1 and help system 0, under which F1 opens the help window;
    // the browser test sets 1 itself.
    void init() {
        LanguageIndex = 1;
        Inits().SetVar(kVarHelpSystem, 0);
    }
    // Resets every hook and setting a test may change, so that the next test does not use a
    // runner, an opener or a program folder left from this one.
    void cleanup() {
        SetRegulatorModalRunner({});
        SetBrowserOpener({});
        Inits().SetVar(kVarHelpSystem, 0);
        ResetGlobalSettings();
        SetProgramDir("");
    }

    void f1InADialogOpensItsTopicAndTheHelpStaysUsable_data() {
        // Each row names the way to the dialog, the language and the page F1 must open there; the
        // languages vary so that each is covered.
        QTest::addColumn<Way>("way");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("page");
        QTest::newRow("basic configuration, all regulators")
            << Way::RegulatorsMenu << 0 << "HLP_VANTOR_MAIN.htm";
        QTest::newRow("basic configuration, regulator A")
            << Way::RegulatorPanel << 1 << "HLP_VANTOR_MAIN.htm";
        QTest::newRow("current influence page 701")
            << Way::InfluencePage << 2 << "HLP_CURR_PRG.htm";
        QTest::newRow("LDC page 704") << Way::LdcPage << 0 << "HLP_CURR_PRG.htm";
        QTest::newRow("parallel program page 801")
            << Way::ParallelPage << 1 << "HLP_PARA_PARAM.htm";
        QTest::newRow("current transformer")
            << Way::CurrentTransformer << 0 << "HLP_VANTOR_KNI.htm";
        QTest::newRow("transformers, all units") << Way::TransformersMenu << 1 << "HLP_TRAFO.htm";
        QTest::newRow("transformer B from its window")
            << Way::TransformerWindow << 2 << "HLP_TRAFO.htm";
        QTest::newRow("nominal voltage") << Way::NominalVoltage << 0 << "HLP_NET_UNOM.htm";
        QTest::newRow("language") << Way::Language << 1 << "HLP_OPT_LANGUAGE.htm";
        QTest::newRow("display mode") << Way::DisplayMode << 2 << "HLP_DISPLAY.htm";
    }
    void f1InADialogOpensItsTopicAndTheHelpStaysUsable() {
        QFETCH(Way, way);
        QFETCH(int, language);
        QFETCH(QString, page);
        // The fixture builds a program folder with help pages, and SetProgramDir makes the program
        // look there.
        HelpFixture pages;
        SetProgramDir(pages.programDir());
        LanguageIndex = language;
        const std::string folder = HelpViewerFolder(language);
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));

        // Counts the dialogs in which the help was used; exactly one per row is expected.
        int exercised = 0;
        // Runs in every dialog shown, nested ones included: for the page ways the setup dialog
        // only opens the page dialog, which comes back here and gets the help checks.
        const auto user = [&](QDialog& dialog) {
            auto* setup = qobject_cast<SetupDlg*>(&dialog);
            // These three ways reach their page through the setup dialog rather than directly.
            const bool viaPage =
                way == Way::InfluencePage || way == Way::LdcPage || way == Way::ParallelPage;
            if (setup != nullptr && viaPage) {
                // The "P" button beside the chosen influence or program opens the page.
                if (way == Way::ParallelPage) {
                    setup->combo(306)->setCurrentIndex(3); // "d I"
                } else {
                    // The entry chosen decides which page the P button opens: index 4 for the LDC
                    // row, 1 for the influence row.
                    setup->combo(305)->setCurrentIndex(way == Way::LdcPage ? 4 : 1);
                }
                // Button 5 is the one beside the program combo, 4 the one beside the influence
                // combo.
                click(setup->bitButton(way == Way::ParallelPage ? 5 : 4));
            } else {
                useHelpWhileOpen(dialog, wnd, pages.page(folder, page.toStdString()),
                                 HelpFixture::title(folder, page.toStdString()),
                                 pages.page(folder, kHelpIndexPage));
                ++exercised;
            }
            // Escape closes each dialog, the nested page dialog first and then the setup dialog,
            // and each must be gone afterwards.
            key(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        };
        // The same runner serves the main window and the regulator dialogs, so each dialog goes
        // through runAsExec.
        const auto runner = [&user](QDialog& dialog) { return runAsExec(dialog, user); };
        wnd.setModalRunner(runner);
        SetRegulatorModalRunner(runner);

        // Brings up each row's dialog as the user would: by a menu command, by an action of the
        // panel's menu, or by the signal its window emits.
        switch (way) {
        case Way::RegulatorsMenu:
        case Way::InfluencePage:
        case Way::LdcPage:
        case Way::ParallelPage:
            wnd.command(401);
            break;
        case Way::RegulatorPanel:
        case Way::CurrentTransformer:
            // Triggers the action of the panel's menu whose data is 100 or 102, depending on the
            // row.
            for (QAction* action : wnd.vantorWnd(0)->panel()->buildMenu(&wnd)->actions()) {
                if (action->data().toInt() == (way == Way::RegulatorPanel ? 100 : 102)) {
                    action->trigger();
                }
            }
            break;
        case Way::TransformersMenu:
            wnd.command(501);
            break;
        case Way::TransformerWindow:
            emit wnd.trafoWnd(1)->parametersRequested(1);
            break;
        case Way::NominalVoltage:
            wnd.command(701);
            break;
        case Way::Language:
            wnd.command(801);
            break;
        case Way::DisplayMode:
            emit wnd.unitDisplay(0)->modeDialogRequested(wnd.unitDisplay(0));
            break;
        }
        // Exactly one dialog used the help, so the row reached the dialog it names.
        QCOMPARE(exercised, 1);
        // No modal dialog is left once all the runners have ended.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void f1InTheMainWindowOpensTheIndex_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Spanish") << 2;
    }
    void f1InTheMainWindowOpensTheIndex() {
        QFETCH(int, language);
        HelpFixture pages;
        SetProgramDir(pages.programDir());
        LanguageIndex = language;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        wnd.show();
        wnd.activateWindow();
        // The window must be active so F1 goes to it.
        QVERIFY(QTest::qWaitForWindowActive(&wnd));
        key(&wnd, Qt::Key_F1);
        HelpWnd* help = CurrentHelpWnd();
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        const std::string folder = HelpViewerFolder(language);
        // F1 outside a dialog opens the index page of the language's folder, with its title.
        QCOMPARE(localFile(help->browser()),
                 QString::fromStdString(pages.page(folder, kHelpIndexPage)));
        QCOMPARE(help->windowTitle(),
                 QString::fromStdString(HelpFixture::title(folder, kHelpIndexPage)));
        // The toolbar actions carry the translated texts.
        QCOMPARE(help->homeAction()->text(), QString::fromUtf8(GetString(8004, 11)));
        QCOMPARE(help->backAction()->text(), QString::fromUtf8(GetString(8002, 11)));
    }

    // The window by keyboard alone: links, Back, Forward, Home, scrolling and Escape.
    void theHelpWindowByKeyboard() {
        HelpFixture pages;
        SetProgramDir(pages.programDir());
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // Topic 1006 opens the transformer page of the "uk" folder, which language 1 uses.
        ShowHelp(&wnd, 1006);
        HelpWnd* help = CurrentHelpWnd();
        QVERIFY(help != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTextBrowser* browser = help->browser();
        const auto shown = [browser] { return localFile(browser); };
        const QString trafo = QString::fromStdString(pages.page("uk", "HLP_TRAFO.htm"));
        const QString index = QString::fromStdString(pages.page("uk", kHelpIndexPage));
        QCOMPARE(shown(), trafo);
        // Nothing is in the history yet, so Back is disabled.
        QVERIFY(!help->backAction()->isEnabled());

        // Tab reaches the links of the page, the second one leads to the next topic.
        key(help, Qt::Key_Tab);
        key(help, Qt::Key_Tab);
        key(help, Qt::Key_Return);
        QCOMPARE(shown(), QString::fromStdString(pages.page("uk", "HLP_LINE.htm")));
        // The fixture titles each page with its folder and file name.
        QCOMPARE(help->windowTitle(), QStringLiteral("uk: HLP_LINE.htm"));
        QVERIFY(help->backAction()->isEnabled());

        // Alt+Left goes back and Alt+Right forward through the history; Alt+Home goes to the
        // index.
        key(help, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(shown(), trafo);
        QVERIFY(help->forwardAction()->isEnabled());
        key(help, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(shown(), QString::fromStdString(pages.page("uk", "HLP_LINE.htm")));
        key(help, Qt::Key_Home, Qt::AltModifier);
        QCOMPARE(shown(), index);
        QCOMPARE(help->windowTitle(), QStringLiteral("uk: index.htm"));

        // On the index, PageDown, End and Home scroll the text; Home without Alt moves to the top
        // instead of going home.
        QScrollBar* bar = browser->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        key(help, Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
        key(help, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        key(help, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);

        key(help, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
        QVERIFY(CurrentHelpWnd() == help); // closed, not gone: F1 brings it back
    }

    void theHelpWindowIsATopLevelOfItsOwnAndGoesWithItsOwner() {
        HelpFixture pages;
        SetProgramDir(pages.programDir());
        {
            Simulation sim(3);
            MainWnd wnd(sim, nullptr);
            // Command 901 opens the help window, and a second 901 reuses the same one.
            wnd.command(901);
            HelpWnd* help = CurrentHelpWnd();
            QVERIFY(help != nullptr);
            QVERIFY(help->isWindow());
            // A top-level window with no parent widget, and closing it does not count toward
            // quitting the application.
            QVERIFY(help->parentWidget() == nullptr);
            QVERIFY(!help->testAttribute(Qt::WA_QuitOnClose));
            wnd.command(901);
            QCOMPARE(CurrentHelpWnd(), help); // one help window, shown again
        }
        // With no Qt parent, the help window is still gone once its owner is destroyed.
        QVERIFY(CurrentHelpWnd() == nullptr);
    }

    void aMissingPageShowsTheMessage_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Spanish") << 2;
    }
    void aMissingPageShowsTheMessage() {
        QFETCH(int, language);
        // The fixture leaves out the pages it is given, here the transformer page.
        HelpFixture pages({"HLP_TRAFO.htm"});
        SetProgramDir(pages.programDir());
        LanguageIndex = language;
        const std::string folder = HelpViewerFolder(language);
        const std::string missing = pages.page(folder, "HLP_TRAFO.htm");
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        ShowHelp(&wnd, 1006);
        HelpWnd* help = CurrentHelpWnd();
        QVERIFY(help != nullptr);
        QVERIFY(help->showsMissingPage());
        QCOMPARE(help->windowTitle(), QString::fromUtf8(GetString(8000, 11)));
        const QString shown = help->browser()->toPlainText();
        // The message with the missing path filled in may span several lines; each must appear in
        // the shown text.
        const QString message = QString::fromStdString(FormatText(GetString(8001, 11), {missing}));
        for (const QString& line : message.split(QLatin1Char('\n'))) {
            QVERIFY2(shown.contains(line), qPrintable(shown));
        }
        // The shown text also carries this further line of the string table.
        QVERIFY(shown.contains(QString::fromUtf8(GetString(8005, 11))));

        // Home leads on from the message, Back returns to it.
        click(help->toolBar()->widgetForAction(help->homeAction()));
        QVERIFY(!help->showsMissingPage());
        QCOMPARE(localFile(help->browser()),
                 QString::fromStdString(pages.page(folder, kHelpIndexPage)));
        click(help->toolBar()->widgetForAction(help->backAction()));
        QVERIFY(help->showsMissingPage());
        QCOMPARE(help->windowTitle(), QString::fromUtf8(GetString(8000, 11)));

        // Installed since: F1 again shows the page.
        kelvra::test::writeBytes(missing, "<html><head><meta charset=\"utf-8\"><title>now here"
                                          "</title></head><body>Trafo</body></html>");
        ShowHelp(&wnd, 1006);
        QVERIFY(!help->showsMissingPage());
        QCOMPARE(help->windowTitle(), QStringLiteral("now here"));
    }

    void neverABlankWindow_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("content");
        // A null content means the page is not written, an empty one an empty file, "/" a folder
        // with the page's name.
        QTest::newRow("missing index") << "index.htm" << QByteArray();
        QTest::newRow("empty page") << "HLP_TRAFO.htm" << QByteArray("");
        QTest::newRow("a folder of the page's name") << "HLP_TRAFO.htm" << QByteArray("/");
    }
    void neverABlankWindow() {
        QFETCH(QString, page);
        QFETCH(QByteArray, content);
        HelpFixture pages({page.toStdString()});
        SetProgramDir(pages.programDir());
        const std::string path = pages.page("uk", page.toStdString());
        // QByteArray() is null while QByteArray("") is empty but not null, which is how the
        // missing and empty rows differ.
        if (content == "/") {
            QVERIFY(QDir().mkpath(QString::fromStdString(path)));
        } else if (!content.isNull()) {
            kelvra::test::writeBytes(path, content.toStdString());
        }
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        // Topic 0 opens the index, 1006 the transformer page.
        ShowHelp(&wnd, page == QLatin1String("index.htm") ? 0 : 1006);
        HelpWnd* help = CurrentHelpWnd();
        // In each case the message names the path instead of an empty window.
        QVERIFY(help->showsMissingPage());
        QVERIFY(help->browser()->toPlainText().contains(QString::fromStdString(path)));
        QCOMPARE(help->windowTitle(), QString::fromUtf8(GetString(8000, 11)));
    }

    void aPageWithoutTitleIsTitledByTheProgram() {
        HelpFixture pages;
        SetProgramDir(pages.programDir());
        kelvra::test::writeBytes(
            pages.page("uk", "HLP_SINK.htm"),
            "<html><head><meta charset=\"utf-8\"></head><body>Load</body></html>");
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        ShowHelp(&wnd, 1008);
        HelpWnd* help = CurrentHelpWnd();
        QVERIFY(!help->showsMissingPage());
        // Only the body text shows, and the window takes the program's title.
        QCOMPARE(help->browser()->toPlainText(), QStringLiteral("Load"));
        QCOMPARE(help->windowTitle(), QString::fromStdString(WindowTitle));
        // The next page brings back its own title, so the fallback does not stay.
        ShowHelp(&wnd, 1007); // and the next page's title again
        QCOMPARE(help->windowTitle(), QStringLiteral("uk: HLP_LINE.htm"));
    }

    void aLinkToAMissingPageShowsTheMessage() {
        // The fixture leaves out a page the German index links to.
        HelpFixture pages({"HLP_VANTOR_MAIN.htm"}); // the index links to it
        SetProgramDir(pages.programDir());
        LanguageIndex = 0;
        Simulation sim(3);
        MainWnd wnd(sim, nullptr);
        ShowHelp(&wnd, 0);
        HelpWnd* help = CurrentHelpWnd();
        QVERIFY(QTest::qWaitForWindowActive(help));
        QVERIFY(!help->showsMissingPage());
        key(help, Qt::Key_Tab);
        key(help, Qt::Key_Tab);
        // Two tabs and Return follow the link to the left-out page, which shows the message with
        // its German title.
        key(help, Qt::Key_Return);
        QVERIFY(help->showsMissingPage());
        QVERIFY(help->browser()->toPlainText().contains(
            QString::fromStdString(pages.page("de", "HLP_VANTOR_MAIN.htm"))));
        QCOMPARE(help->windowTitle(), QStringLiteral("Hilfeseite nicht gefunden"));
    }

    // With HelpSystem=1 the browser gets the page; what it cannot get is told in a box.
    void theBrowserGetsThePageOrTheUserAMessage_data() {
        // A textId of 0 means no message is expected; otherwise it names the string the message is
        // made from.
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("pageThere");
        QTest::addColumn<bool>("browserStarts");
        QTest::addColumn<int>("textId");
        QTest::newRow("German, page opened") << 0 << true << true << 0;
        QTest::newRow("Spanish, page opened") << 2 << true << true << 0;
        QTest::newRow("German, page missing") << 0 << false << true << 8001;
        QTest::newRow("English, page missing") << 1 << false << true << 8001;
        QTest::newRow("Spanish, page missing") << 2 << false << true << 8001;
        QTest::newRow("English, no browser") << 1 << true << false << 8006;
    }
    void theBrowserGetsThePageOrTheUserAMessage() {
        QFETCH(int, language);
        QFETCH(bool, pageThere);
        QFETCH(bool, browserStarts);
        QFETCH(int, textId);
        test::RecordingSink sink;
        // Leaving out HLP_NET_UNOM.htm makes the file of topic 2001 missing, as the rows expecting
        // 8001 need.
        HelpFixture pages(pageThere ? std::set<std::string>{}
                                    : std::set<std::string>{"HLP_NET_UNOM.htm"});
        SetProgramDir(pages.programDir());
        LanguageIndex = language;
        Inits().SetVar(kVarHelpSystem, 1);
        std::vector<QUrl> opened;
        // Records each address the program would open and reports whether the browser started, as
        // the row says.
        SetBrowserOpener([&](const QUrl& url) {
            opened.push_back(url);
            return browserStarts;
        });
        QWidget owner;
        ShowHelp(&owner, 2001);
        // With help system 1 no help window is made.
        QVERIFY(CurrentHelpWnd() == nullptr);
        const std::string file = HelpBrowserPath(ProgramDir, language, 2001);
        const std::string address = HelpBrowserAddress(ProgramDir, language, 2001);
        // The browser is asked only when the file exists; a missing file is told without asking.
        QCOMPARE(opened.size(), std::size_t{pageThere ? 1U : 0U});
        if (pageThere) {
            QCOMPARE(opened.front().toLocalFile(), QString::fromStdString(file));
        }
        if (textId == 0) {
            QVERIFY(sink.messages.empty());
            return;
        }
        QCOMPARE(sink.messages.size(), std::size_t{1});
        const Message& box = sink.messages.front();
        // A missing file is told with its path; a browser that failed to start is told with the
        // address instead.
        QCOMPARE(
            QString::fromStdString(box.text),
            QString::fromStdString(FormatText(GetString(static_cast<std::uint32_t>(textId), 11),
                                              {textId == 8001 ? file : address})));
        // The box carries the program's title, an exclamation icon and the widget that asked for
        // help as its owner.
        QCOMPARE(box.caption, WindowTitle);
        QVERIFY(box.icon == MessageIcon::Exclamation);
        QVERIFY(box.owner == &owner);
    }

    // A dialog with an owner becomes modal to its window only; one without an owner has no window
    // to block, and becomes application modal.
    void dialogsAreModalToTheirOwnWindowsOnly() {
        QWidget main;
        QDialog owned(&main);
        MakeWindowModal(owned);
        QCOMPARE(owned.windowModality(), Qt::WindowModal);
        QDialog ownerless;
        MakeWindowModal(ownerless);
        QCOMPARE(ownerless.windowModality(), Qt::ApplicationModal);
    }

    // The checks of the shipped pages, each on a page made to fail it (and on good ones).
    void pageChecksCatchWhatIsWrong_data() {
        // Each row gives the bytes of de/page.htm and a part of the one problem the checks must
        // find; an empty problem means none at all.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("problem");
        // A start with charset and title that passes, so each row adds only its fault.
        const QByteArray head = "<html><head><meta charset=\"utf-8\"><title>T</title></head><body>";
        // Every kind of good reference: an anchor of another page, a picture, a path through ../uk
        // that stays in the folder, an anchor of the page itself and %20 standing for the space in
        // "topic 2.htm".
        QTest::newRow("whole") << head +
                                      "<a href=\"other.htm#part\">o</a> <img src=\"img/pic.png\">"
                                      "<a href='../uk/index.htm'>uk</a>"
                                      "<a href=\"#top\">top</a><a name=\"top\"></a>"
                                      "<a href=\"topic%202.htm\">2</a></body></html>"
                               << QString();
        // A charset given by http-equiv, with bytes that are valid in the charset declared.
        QTest::newRow("charset by http-equiv, Latin-1")
            << QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=iso-8859-1\"><title>Sch\xF6n</title></head><body>\xE4</body>"
                          "</html>")
            << QString();
        QTest::newRow("a link in a comment is no link")
            << head + "<!-- <a href=\"gone.htm\">x</a> --></body></html>" << QString();
        QTest::newRow("no charset")
            << QByteArray("<html><head><title>T</title></head><body>x</body></html>")
            << "declares no charset";
        // A declaration after more than a thousand bytes counts as none: the checks look for it
        // near the start only.
        QTest::newRow("charset too late")
            << QByteArray("<html><head><title>T</title>") + QByteArray(1100, ' ') +
                   "<meta charset=\"utf-8\"></head><body>x</body></html>"
            << "declares no charset";
        QTest::newRow("unknown charset")
            << QByteArray("<html><head><meta charset=\"klingon-7\"><title>T</title></head></html>")
            << "cannot read";
        // Bytes that are not valid UTF-8 in a page that declares utf-8.
        QTest::newRow("Latin-1 bytes declared UTF-8") << head + "Gr\xFC\xDF" + "e</body></html>"
                                                      << "declared charset utf-8";
        QTest::newRow("no title")
            << QByteArray("<html><head><meta charset=\"utf-8\"></head><body>x</body></html>")
            << "has no title";
        QTest::newRow("empty title")
            << QByteArray("<html><head><meta charset=\"utf-8\"><title> </title></head></html>")
            << "has no title";
        QTest::newRow("broken link") << head + "<a href=\"gone.htm\">x</a></body></html>"
                                     << "link \"gone.htm\": no such file";
        QTest::newRow("broken link, single quotes")
            << head + "<a href='gone.htm'>x</a></body></html>"
            << "link \"gone.htm\": no such file";
        // An unquoted src is read as well.
        QTest::newRow("missing picture") << head + "<img src=img/gone.png></body></html>"
                                         << "picture \"img/gone.png\": no such file";
        // Case matters: other.htm exists but Other.htm does not, whatever the file system's own
        // rules.
        QTest::newRow("wrong case") << head + "<a href=\"Other.htm\">x</a></body></html>"
                                    << "no such file";
        // A backslash is no path separator, so img\pic.png is no such file.
        QTest::newRow("backslashes") << head + "<img src=\"img\\pic.png\"></body></html>"
                                     << "no such file";
        // The target exists, written beside the help folder, and is refused only because it lies
        // outside it.
        QTest::newRow("outside the help folder")
            << head + "<a href=\"../../outside.htm\">x</a></body></html>"
            << "leaves the help folder";
        QTest::newRow("web address") << head + "<a href=\"http://example.com/\">x</a></body></html>"
                                     << "leaves the help folder";
        QTest::newRow("file address")
            << head + "<a href=\"file:///usr/share/doc/x.htm\">x</a></body></html>"
            << "leaves the help folder";
        QTest::newRow("absolute path")
            << head + "<img src=\"/usr/share/pixmaps/x.png\"></body></html>"
            << "absolute path";
        // "img" is the picture folder of de, not a page.
        QTest::newRow("a folder") << head + "<a href=\"img\">x</a></body></html>"
                                  << "is a folder";
        QTest::newRow("missing anchor in another page")
            << head + "<a href=\"other.htm#nowhere\">x</a></body></html>"
            << "no such anchor";
        QTest::newRow("missing anchor in the page")
            << head + "<a href=\"#nowhere\">x</a></body></html>"
            << "no such anchor";
        QTest::newRow("empty link") << head + "<a href=\"\">x</a></body></html>"
                                    << "empty link";
    }
    void pageChecksCatchWhatIsWrong() {
        QFETCH(QByteArray, page);
        QFETCH(QString, problem);
        test::TempDir dir;
        // The help folder has a de and a uk folder below a temporary folder.
        const std::string root = (dir.path() / "help").string();
        QVERIFY(QDir().mkpath(QString::fromStdString(root + "/de/img")));
        QVERIFY(QDir().mkpath(QString::fromStdString(root + "/uk")));
        // Only the file's presence is checked, not whether it is a picture.
        test::writeBytes(root + "/de/img/pic.png", "not really a picture");
        test::writeBytes(root + "/de/other.htm",
                         "<html><head><meta charset=\"utf-8\"><title>O</title></head><body>"
                         "<h2 id=\"part\">Part</h2></body></html>");
        test::writeBytes(root + "/de/topic 2.htm",
                         "<html><head><meta charset=\"utf-8\"><title>2</title></head></html>");
        test::writeBytes(root + "/uk/index.htm",
                         "<html><head><meta charset=\"utf-8\"><title>I</title></head></html>");
        // Lies outside the help folder, for the row that leaves it.
        test::writeBytes((dir.path() / "outside.htm").string(), "<html></html>");
        test::writeBytes(root + "/de/page.htm", page.toStdString());
        const QStringList problems =
            test::HelpPageProblems(QString::fromStdString(root), QStringLiteral("de/page.htm"));
        const QString found = problems.join(QStringLiteral("; "));
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(found));
        } else {
            // A faulty row must give exactly one problem, containing the expected text.
            QCOMPARE(problems.size(), 1);
            QVERIFY2(found.contains(problem), qPrintable(found));
        }
        // The other pages of the folder are whole, so that each row tests one fault.
        QCOMPARE(test::HelpPagesBelow(QString::fromStdString(root)),
                 QStringList({"de/other.htm", "de/page.htm", "de/topic 2.htm", "uk/index.htm"}));
        for (const char* other : {"de/other.htm", "de/topic 2.htm", "uk/index.htm"}) {
            QVERIFY(test::HelpPageProblems(QString::fromStdString(root), QString::fromUtf8(other))
                        .isEmpty());
        }
    }

    void topicPagesAreCheckedInEachLanguage() {
        HelpFixture whole;
        // This fixture leaves out the two pages it names.
        HelpFixture partial({"HLP_SINK.htm", "index.htm"});
        const QString wholeRoot = QString::fromStdString(whole.programDir() + "/HTMLHelp");
        const QString partialRoot = QString::fromStdString(partial.programDir() + "/HTMLHelp");
        for (const QString& language : {QStringLiteral("de"), QStringLiteral("uk")}) {
            QVERIFY(test::MissingTopicPages(wholeRoot, language).isEmpty());
            // For each language, exactly the two left-out pages are reported missing, in this
            // order.
            QCOMPARE(test::MissingTopicPages(partialRoot, language),
                     QStringList({language + "/HLP_SINK.htm", language + "/index.htm"}));
        }
        // The fixture's pages pass the page checks, as the shipped ones must.
        const QStringList all = test::HelpPagesBelow(wholeRoot);
        // Two language folders, each with one page per topic and one more, the index.
        QCOMPARE(all.size(), 2 * (static_cast<int>(HelpTopics().size()) + 1));
        QStringList problems; // of every page, not only the first with one
        for (const QString& page : all) {
            const QStringList found = test::HelpPageProblems(wholeRoot, page);
            if (!found.isEmpty()) {
                problems << page + ": " + found.join("; ");
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // The build lays the help folders into the program folder as they are in the sources.
    void theProgramFolderCarriesThePages() {
        // Both folders come from the environment; without them the test is skipped.
        const QString source = qEnvironmentVariable("KELVRA_HELP_ROOT");
        const QString program = qEnvironmentVariable("KELVRA_PROGRAM_DIR");
        if (source.isEmpty() || program.isEmpty()) {
            QSKIP("KELVRA_HELP_ROOT and KELVRA_PROGRAM_DIR name the folders (ctest sets them)");
        }
        // Every file below a folder, searched through subfolders, as sorted paths relative to that
        // folder.
        const auto files = [](const QString& root) {
            QStringList found;
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                found << QDir(root).relativeFilePath(it.next());
            }
            found.sort();
            return found;
        };
        const QString copy = program + QStringLiteral("/HTMLHelp");
        // First the same files in both, then the same bytes for each.
        QCOMPARE(files(copy), files(source));
        QStringList differing; // every one, not only the first
        for (const QString& file : files(source)) {
            if (test::readBytes((copy + '/' + file).toStdString()) !=
                test::readBytes((source + '/' + file).toStdString())) {
                differing << file;
            }
        }
        QVERIFY2(differing.isEmpty(),
                 qPrintable("copies unlike their source: " + differing.join(", ")));
    }

private:
    // F1 in the open dialog, then the help window used by mouse and keyboard while the dialog
    // stays open and keeps the main window blocked.
    void useHelpWhileOpen(QDialog& dialog, MainWnd& wnd, const std::string& page,
                          const std::string& title, const std::string& index) {
        // Precondition: the dialog is the active modal window when F1 is pressed.
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        key(&dialog, Qt::Key_F1);
        HelpWnd* help = CurrentHelpWnd();
        QVERIFY(help != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(localFile(help->browser()), QString::fromStdString(page));
        QCOMPARE(help->windowTitle(), QString::fromStdString(title));

        // The dialog blocks the main window, and only that.
        QCOMPARE(pressesReaching(wnd.surface()), 0);
        QTextBrowser* browser = help->browser();
        QCOMPARE(pressesReaching(browser->viewport()), 1);

        // Scrolling by keyboard and by a click into the scroll bar's track.
        QScrollBar* bar = browser->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        key(help, Qt::Key_PageDown);
        // Keeps the position after one page, so the click in the track must scroll further.
        const int paged = bar->value();
        QVERIFY(paged > 0);
        click(bar, QPoint(bar->width() / 2, bar->height() * 3 / 4));
        QVERIFY(bar->value() > paged);

        // Home, Back and Forward by mouse, then by keyboard.
        click(help->toolBar()->widgetForAction(help->homeAction()));
        QCOMPARE(localFile(browser), QString::fromStdString(index));
        click(help->toolBar()->widgetForAction(help->backAction()));
        QCOMPARE(localFile(browser), QString::fromStdString(page));
        click(help->toolBar()->widgetForAction(help->forwardAction()));
        QCOMPARE(localFile(browser), QString::fromStdString(index));
        help->activateWindow(); // as the user's click would
        QVERIFY(QTest::qWaitForWindowActive(help));
        // Alt+Left goes back to the topic's page, and its title comes back with it.
        key(help, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(localFile(browser), QString::fromStdString(page));
        QCOMPARE(help->windowTitle(), QString::fromStdString(title));

        // Escape closes only the help window: the dialog stays visible and modal, and is activated
        // again so the caller's Escape reaches it.
        key(help, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
};

KELVRA_QTEST_MAIN(HelpTest)
#include "test_help.moc"
