// SPDX-License-Identifier: MIT
#pragma once

#include <QDockWidget>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace kelvra {

namespace scenario {
struct Action;
class Session;
} // namespace scenario

// The lesson beside the running simulation: its title and text in the current language, the
// timeline's progress, Start and Restart. Closing it ends the lesson.
class LessonPane : public QDockWidget {
    Q_OBJECT
public:
    LessonPane(const scenario::Session& session, QWidget* parent);

    // Shows the lesson as it stands now: after opening, a start, a restart or a change of
    // language.
    void refresh();
    // Only the progress line: after each instant.
    void refreshProgress();

    QLabel* titleLabel() { return m_title; }
    QTextBrowser* textView() { return m_text; }
    QLabel* progressLabel() { return m_progress; }
    QPushButton* startButton() { return m_start; }
    QPushButton* restartButton() { return m_restart; }

    // An action in words, as the progress line names it.
    static QString describe(const scenario::Action& action);

signals:
    void startRequested();
    void restartRequested();
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const scenario::Session& m_lesson;
    QLabel* m_title;
    QTextBrowser* m_text;
    QLabel* m_progress;
    QPushButton* m_start;
    QPushButton* m_restart;
    QString m_shownProgress;
};

// The text of a file's section as it was read: UTF-8 as it stands, anything else read as the
// Windows-1252 of older files.
QString ExerciseText(const std::string& text);

} // namespace kelvra
