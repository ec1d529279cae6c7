// SPDX-License-Identifier: MIT
#pragma once

#include "setup/script_interpreter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace setup {

class CChildView;
class CProgressDlg;
class CPathInputDlg;

// The installer's fixed-size main window. Its 30 ms timer drives the script interpreter; it
// shows the progress dialog and the path dialog for it.
class CMainFrame : public QWidget, public InstallerFrame {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 30;

    CMainFrame(int product, int language, ScriptSource script, const std::string& sourcePath,
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Starts the interpreter and its timer, as the window's creation does.
    void start();

    bool askDestPath(std::string& path) override;
    void showCopyProgress() override;
    void hideCopyProgress() override;
    bool isCopyProgressShown() const override;
    void setCopyProgress(int percent) override;
    void quitApplication() override;

    ScriptInterpreter& interpreter() { return m_interpreter; }
    CChildView* view() const { return m_view; }
    CProgressDlg* progressDialog() const;
    QTimer* timer() const { return m_timer; }

    // Runs the path input dialog and returns its result code; by default modally.
    using PathInputRunner = std::function<int(CPathInputDlg&)>;
    void setPathInputRunner(PathInputRunner runner) { m_pathInputRunner = std::move(runner); }
    // Ends the application; by default QCoreApplication::exit(0).
    void setQuitHandler(std::function<void()> handler) { m_quit = std::move(handler); }

    // The About entry's text in the frame's language.
    QString aboutText() const;
    void showAbout();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int m_language;
    ScriptInterpreter m_interpreter;
    CChildView* m_view;
    QTimer* m_timer;
    QPointer<CProgressDlg> m_progress;
    PathInputRunner m_pathInputRunner;
    std::function<void()> m_quit;
};

} // namespace setup
