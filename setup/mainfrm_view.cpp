// SPDX-License-Identifier: MIT
#include "setup/mainfrm_view.h"

#include "setup/aboutdlg_view.h"
#include "setup/childview_view.h"
#include "setup/messages.h"
#include "setup/pathinputdlg_view.h"
#include "setup/progressdlg_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace setup {

// The path dialog runner and the quit action are stored as callables; by default they run the
// dialog modally and leave the event loop.
CMainFrame::CMainFrame(int product, int language, ScriptSource script,
                       const std::string& sourcePath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_language(language), m_interpreter(*this, std::move(script), sourcePath),
      m_view(new CChildView(product, this)), m_timer(new QTimer(this)),
      m_pathInputRunner([](CPathInputDlg& dialog) { return dialog.exec(); }),
      m_quit([] { QCoreApplication::exit(0); }) {
    // The mode is set before start() begins the interpreter, so copying already uses the right
    // file modes.
    m_interpreter.setForAllUsers(installsForAllUsers());
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    setFixedSize(620, 440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setFocus();
    m_timer->setInterval(kTimerMs);
    // The interpreter advances only on timer ticks, and the timer runs only after start().
    connect(m_timer, &QTimer::timeout, this, [this] { m_interpreter.tick(); });
}

CMainFrame::~CMainFrame() {
    // The timer is stopped first so that no tick reaches the interpreter while the frame is torn
    // down.
    m_timer->stop();
    hideCopyProgress();
}

void CMainFrame::start() {
    // The timer starts before begin, so the work that begin sets up is stepped from the next tick.
    m_timer->start();
    m_interpreter.begin();
}

// path goes in as the proposed folder and is changed only when the dialog is accepted; on cancel
// it is kept unchanged.
bool CMainFrame::askDestPath(std::string& path) {
    CPathInputDlg dialog(path, this);
    if (m_pathInputRunner(dialog) != QDialog::Accepted) {
        return false;
    }
    path = dialog.path();
    return true;
}

void CMainFrame::showCopyProgress() {
    // Repeated requests do nothing while a dialog exists.
    if (m_progress) {
        return;
    }
    m_progress = new CProgressDlg(this);
    // The dialog deletes itself when closed; the Cancel request is passed on to the interpreter.
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_progress, &CProgressDlg::cancelInstallation, this,
            [this] { m_interpreter.cancelInstallation(); });
    m_progress->show();
}

void CMainFrame::hideCopyProgress() {
    if (m_progress) {
        // Deleted later: the request may come from the dialog's own Cancel button.
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

CProgressDlg* CMainFrame::progressDialog() const {
    return m_progress.data();
}

bool CMainFrame::isCopyProgressShown() const {
    return !m_progress.isNull();
}

void CMainFrame::setCopyProgress(int percent) {
    // Progress that comes in while no dialog is shown is dropped.
    if (m_progress) {
        m_progress->setProgress(percent);
    }
}

void CMainFrame::quitApplication() {
    m_quit();
}

QString CMainFrame::aboutText() const {
    // Language 1 gets the English text; every other language gets the German one, with o as its
    // access key.
    return m_language == 1 ? QStringLiteral("About...") : QString::fromUtf8("Inf&o über...");
}

void CMainFrame::showAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event) {
    // Linux window managers own the window menu; the About entry lives in a context menu.
    QMenu menu(this);
    menu.addAction(aboutText(), this, &CMainFrame::showAbout);
    // exec blocks until the user chooses an entry or dismisses the menu, and the menu is destroyed
    // on return.
    menu.exec(event->globalPos());
}

} // namespace setup
