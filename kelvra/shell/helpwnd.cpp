/*
 * Shows help either in one shared HelpWnd or in an outside browser, as the HelpSystem setting
 * chooses. File-level state keeps the owner given to SetHelpOwner, the single help window, and an
 * optional replacement for the desktop's URL opener. ShowHelp reads all three on every call.
 */
#include "kelvra/shell/helpwnd.h"

#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/help_topics.h"
#include "kelvra/shell/utils.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvra {

namespace {
// A QPointer becomes null when its widget is destroyed, so a deleted owner or help window is seen
// as absent rather than dangling.
QPointer<QWidget> g_owner;
QPointer<HelpWnd> g_window;
std::function<void(const QUrl&)> g_browserOpener;
} // namespace

HelpWnd::HelpWnd(QWidget* owner) : QWidget(owner, Qt::Window), m_browser(new QTextBrowser(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(true);
    resize(640, 480);
}

void HelpWnd::showPage(const QString& path) {
    setWindowTitle(QString::fromStdString(WindowTitle));
    m_browser->setSource(QUrl::fromLocalFile(path));
}

void SetHelpOwner(QWidget* owner) {
    g_owner = owner;
}

HelpWnd* CurrentHelpWnd() {
    return g_window.data();
}

void SetBrowserOpener(std::function<void(const QUrl&)> opener) {
    g_browserOpener = std::move(opener);
}

void ShowHelp(QWidget* owner, int topic) {
    double helpSystem = 0;
    Inits().GetVar(kVarHelpSystem, helpSystem);
    if (helpSystem != 0) {
        const QUrl url(
            QString::fromStdString(HelpBrowserAddress(ProgramDir, LanguageIndex, topic)));
        if (g_browserOpener) {
            g_browserOpener(url);
        } else {
            QDesktopServices::openUrl(url);
        }
        return;
    }
    QWidget* parent = g_owner ? g_owner.data() : owner;
    // The window is created once and then reused for every topic. After it is destroyed, the
    // QPointer is null and the next call makes a new one.
    if (!g_window) {
        g_window = new HelpWnd(parent);
    }
    g_window->showPage(QString::fromStdString(HelpViewerPath(ProgramDir, LanguageIndex, topic)));
    g_window->show();
    g_window->raise();
}

} // namespace kelvra
