// SPDX-License-Identifier: MIT
#include "kelvra/help/helpwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/help/help_topics.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "platform/qt/message_sink_view.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace kelvra {

namespace {

QString text(std::uint32_t id) {
    return QString::fromUtf8(GetString(id, 11));
}

// The message that stands in for a page that cannot be found, as a page of its own so that
// Back, Forward and Home go on working from it.
QString missingPageHtml(const QString& path, const QString& homePath) {
    // The title is escaped once and fills both the <title> and the <h2>, since each %1 in the
    // template takes the same first argument.
    const QString title = text(8000).toHtmlEscaped();
    // FormatText puts the path into string 8001. The result is HTML-escaped before its newlines
    // become <br>; in the other order the inserted tags would be escaped into visible text.
    const QString message =
        QString::fromStdString(FormatText(GetString(8001, 11), {path.toStdString()}))
            .toHtmlEscaped()
            .replace(QLatin1Char('\n'), QLatin1String("<br>"));
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                  "<body><h2>%1</h2><p>%2</p>")
                       .arg(title, message);
    // A home link is added only when there is a home and the missing page is not the home itself,
    // because a link from a missing home page would only lead back to this same message.
    if (!homePath.isEmpty() && path != homePath) {
        // The home path is made a fully encoded file URL and then HTML-escaped, so spaces, quotes
        // or ampersands in it still give one valid href attribute.
        html += QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                    .arg(QUrl::fromLocalFile(homePath).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                         text(8005).toHtmlEscaped());
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace

// The page view. Every page it loads, whether asked for by the dispatcher, a link, Back or
// Forward, passes here; one that cannot be read is answered with the message page, never
// with the empty document the plain browser would show.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}

    void setHomePath(const QString& path) { m_homePath = path; }
    bool showsMissingPage() const { return m_missing; }

    // Only HTML documents at local file URLs go through this path. Images, style sheets and other
    // schemes keep the browser's own loading.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::HtmlResource || !name.isLocalFile()) {
            return QTextBrowser::loadResource(type, name);
        }
        const QString path = name.toLocalFile();
        QFile file(path);
        // A folder or a path that does not exist fails isFile before any open is tried; a file
        // that exists but cannot be opened falls through to the message page as well.
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
            QByteArray page = file.readAll();
            // A file that reads as zero bytes is treated the same way as a missing one.
            if (!page.isEmpty()) {
                // The flag is set on every HTML load, so it always describes the last page loaded
                // and not an earlier one in the history.
                m_missing = false;
                return page;
            }
        }
        m_missing = true;
        // Returning the message HTML as this document's content makes it stand under the requested
        // URL.
        return missingPageHtml(path, m_homePath);
    }

private:
    // Set by HelpWnd::showPage before each load, so the message page built during that load
    // already links to the matching home.
    QString m_homePath;
    bool m_missing = false;
};

// The toolbar, browser and actions are children of the window, so Qt deletes them with it.
HelpWnd::HelpWnd()
    : QWidget(nullptr, Qt::Window), m_toolBar(new QToolBar(this)), m_browser(new HelpBrowser(this)),
      m_back(new QAction(this)), m_forward(new QAction(this)), m_home(new QAction(this)) {
    // The help never ends the program; the main window does.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Zero margins and spacing let the toolbar and the page fill the window from edge to edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_browser);

    // The desktop's icons where it has a theme, the style's own elsewhere.
    m_back->setIcon(QIcon::fromTheme(QStringLiteral("go-previous"),
                                     style()->standardIcon(QStyle::SP_ArrowBack)));
    // The shortcuts must exist before retranslate runs, because it writes them into the tooltips.
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward->setIcon(QIcon::fromTheme(QStringLiteral("go-next"),
                                        style()->standardIcon(QStyle::SP_ArrowForward)));
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_home->setIcon(
        QIcon::fromTheme(QStringLiteral("go-home"), style()->standardIcon(QStyle::SP_DirHomeIcon)));
    m_home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    // Back and Forward stay disabled until the browser reports history through backwardAvailable
    // and forwardAvailable.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The toolbar never takes focus, so clicking a button leaves the keyboard on the page.
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    m_toolBar->addAction(m_back);
    m_toolBar->addAction(m_forward);
    m_toolBar->addAction(m_home);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    // Home goes through goHome, which opens the home path from the latest showPage call, rather
    // than through the browser's own home.
    connect(m_home, &QAction::triggered, this, &HelpWnd::goHome);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    // Links, Back and Forward change the source without passing through showPage; this connection
    // keeps the title in step for them.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWnd::pageShown);

    // Links to other sites leave the help for the user's browser.
    m_browser->setOpenExternalLinks(true);
    m_browser->setFocus(Qt::OtherFocusReason); // the keys scroll the page from the start
    // Whenever the window gets focus, the focus is passed on to the page view.
    setFocusProxy(m_browser);
    retranslate();
    // The size is given in dialog units, so it scales with the font.
    resize(dluX(320), dluY(260));
}

HelpWnd::~HelpWnd() = default;

QTextBrowser* HelpWnd::browser() const {
    return m_browser;
}

bool HelpWnd::showsMissingPage() const {
    return m_browser->showsMissingPage();
}

// Each action gets its text and a tooltip such as "Back (Alt+Left)", with the shortcut in the
// platform's native notation. ShowHelp calls this before every page, so a change of language shows
// up the next time help is asked for.
void HelpWnd::retranslate() {
    const std::pair<QAction*, std::uint32_t> actions[] = {
        {m_back, 8002}, {m_forward, 8003}, {m_home, 8004}};
    for (const auto& [action, id] : actions) {
        action->setText(text(id));
        action->setToolTip(QStringLiteral("%1 (%2)").arg(
            text(id), action->shortcut().toString(QKeySequence::NativeText)));
    }
}

// The home path is stored twice: in the window for goHome, and in the browser for the link on the
// message page.
void HelpWnd::showPage(const QString& path, const QString& homePath) {
    m_homePath = homePath;
    m_browser->setHomePath(homePath);
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_browser->source() == url) {
        // The same page again (F1 twice, or a page installed since): read it anew.
        m_browser->reload();
    } else {
        m_browser->setSource(url);
    }
    // The title is set here directly, so it matches the page this call loaded, whichever branch
    // loaded it.
    pageShown();
}

void HelpWnd::goHome() {
    // Before the first showPage there is no home, and Home does nothing.
    if (!m_homePath.isEmpty()) {
        m_browser->setSource(QUrl::fromLocalFile(m_homePath));
    }
}

void HelpWnd::pageShown() {
    // simplified() folds the line breaks and runs of spaces in a <title> into single spaces. A
    // blank title falls back to the program's window title.
    const QString title = m_browser->documentTitle().simplified();
    setWindowTitle(title.isEmpty() ? QString::fromStdString(WindowTitle) : title);
}

void HelpWnd::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the window. close() hides it, as no delete-on-close is set, so the
    // holder keeps it for the next request; every other key goes to QWidget's handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// Owns the help window on behalf of the widget it hangs on and goes with it.
class HelpWindowHolder : public QObject {
public:
    // The holder is a child of the anchor, so Qt deletes it when the anchor goes. The unique_ptr
    // then deletes the parentless help window.
    explicit HelpWindowHolder(QObject* anchor)
        : QObject(anchor), window(std::make_unique<HelpWnd>()) {}
    std::unique_ptr<HelpWnd> window;
};

// These QPointers turn null when their object is destroyed, so a vanished holder causes a new one
// on the next request.
QPointer<QWidget> g_owner;
QPointer<HelpWindowHolder> g_holder;
// An empty opener means that QDesktopServices opens the address.
BrowserOpener g_browserOpener;

// The anchor is the registered owner if one is set, otherwise the top-level window of the
// requester. A dialog asking before SetHelpOwner is called becomes the anchor itself, and the help
// window then goes with that dialog. Once a holder exists, later requesters are ignored.
HelpWnd* helpWindow(QWidget* requester) {
    if (!g_holder) {
        QWidget* anchor = g_owner ? g_owner.data() : nullptr;
        if (anchor == nullptr && requester != nullptr) {
            anchor = requester->window();
        }
        if (anchor == nullptr) {
            return nullptr;
        }
        g_holder = new HelpWindowHolder(anchor);
    }
    return g_holder->window.get();
}

// The owner is registered only for the time of the warning box; with a null owner the box is shown
// with no registration.
void warn(QWidget* owner, const std::string& message) {
    if (owner != nullptr) {
        RegisterMessageOwner(owner, owner);
    }
    ShowWarning(owner, message);
    if (owner != nullptr) {
        UnregisterMessageOwner(owner);
    }
}

// The page is checked on disk by its path, but the browser is given its address form. A missing
// file gives message 8001 with the path and starts nothing; a failed start gives message 8006 with
// the address.
void openInBrowser(QWidget* owner, int topic) {
    const std::string file = HelpBrowserPath(ProgramDir, LanguageIndex, topic);
    if (!QFileInfo(QString::fromStdString(file)).isFile()) {
        warn(owner, FormatText(GetString(8001, 11), {file}));
        return;
    }
    const std::string address = HelpBrowserAddress(ProgramDir, LanguageIndex, topic);
    const QUrl url(QString::fromStdString(address));
    const bool opened = g_browserOpener ? g_browserOpener(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        warn(owner, FormatText(GetString(8006, 11), {address}));
    }
}

} // namespace

void SetHelpOwner(QWidget* owner) {
    g_owner = owner;
}

HelpWnd* CurrentHelpWnd() {
    return g_holder ? g_holder->window.get() : nullptr;
}

void SetBrowserOpener(BrowserOpener opener) {
    g_browserOpener = std::move(opener);
}

// The HelpSystem setting is read on every call, so a change applies to the next request. Any
// nonzero value sends the topic to the user's browser.
void ShowHelp(QWidget* owner, int topic) {
    double helpSystem = 0;
    Inits().GetVar(kVarHelpSystem, helpSystem);
    if (helpSystem != 0) {
        openInBrowser(owner, topic);
        return;
    }
    HelpWnd* window = helpWindow(owner);
    // With no owner set and no requester, there is nothing to hang the window on, and the call
    // does nothing.
    if (window == nullptr) {
        return;
    }
    window->retranslate();
    // The topic's page is shown, with topic 0's page as Home.
    window->showPage(QString::fromStdString(HelpViewerPath(ProgramDir, LanguageIndex, topic)),
                     QString::fromStdString(HelpViewerPath(ProgramDir, LanguageIndex, 0)));
    // A minimized window is restored; raise and activateWindow also bring forward a window already
    // shown behind others.
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
}

} // namespace kelvra
