#pragma once

#include <QWidget>

#include <functional>

class QTextBrowser;
class QUrl;

namespace kelvra {

// Kelvra's own help window: the HTML page of a topic from HTMLHelp/de or HTMLHelp/uk.
class HelpWnd : public QWidget {
    Q_OBJECT
public:
    explicit HelpWnd(QWidget* owner);
    void showPage(const QString& path);
    QTextBrowser* browser() { return m_browser; }

private:
    QTextBrowser* m_browser;
};

// The help of a topic (0: the contents), by the HelpSystem setting: 0 the help window,
// otherwise the user's browser with the file:/// address of the page.
void ShowHelp(QWidget* owner, int topic);
// The window that owns the help window (the main window).
void SetHelpOwner(QWidget* owner);
HelpWnd* CurrentHelpWnd();
// Where browser addresses go; the desktop's browser unless replaced (tests record them).
void SetBrowserOpener(std::function<void(const QUrl&)> opener);

} // namespace kelvra
