// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QTextBrowser;
class QToolBar;
class QUrl;

namespace kelvra {

class HelpBrowser;

// Kelvra's own help window: the HTML pages of HTMLHelp/de or HTMLHelp/uk with Back, Forward
// and Home (the index of the same folder), also by keyboard (Alt+Left, Alt+Right, Alt+Home);
// Escape closes it and its title is the page's title. A page that cannot be found shows a
// message in the current language instead.
//
// It is a top-level window without a Qt parent: a parent would place it under the modality of
// every dialog of the parent's window, and the help must stay usable while such a dialog waits.
class HelpWnd : public QWidget {
    Q_OBJECT
public:
    HelpWnd();
    ~HelpWnd() override;

    // Shows the page at path; Home leads to homePath.
    void showPage(const QString& path, const QString& homePath);
    // The button texts in the current language.
    void retranslate();

    QTextBrowser* browser() const;
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* homeAction() const { return m_home; }
    // True while the message for a page that cannot be found stands in the window.
    bool showsMissingPage() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pageShown();
    void goHome();

    QToolBar* m_toolBar;
    HelpBrowser* m_browser;
    QAction* m_back;
    QAction* m_forward;
    QAction* m_home;
    QString m_homePath;
};

// The help of a topic (0: the contents), by the HelpSystem setting: 0 the help window,
// otherwise the user's browser with the file:/// address of the page. The owner is the
// window that asks (a dialog, or the main window); a page that cannot be found, or a browser
// that cannot be started, is told in a message box owned by it.
void ShowHelp(QWidget* owner, int topic);
// The window whose lifetime the help window shares (the main window).
void SetHelpOwner(QWidget* owner);
// The help window, or null before the first help or after its owner went.
HelpWnd* CurrentHelpWnd();
// Where browser addresses go; the desktop's browser unless replaced (tests record them).
// The opener answers whether the browser could be started.
using BrowserOpener = std::function<bool(const QUrl&)>;
void SetBrowserOpener(BrowserOpener opener);

} // namespace kelvra
