// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/controls/bitbuttondlg_view.h"
#include "kelvra/shell/globaldlg_view.h"
#include "kelvra/sim/exercise.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace kelvra {

// "Save as exercise…": a title, the text for the trainee and the timeline (one --at action per
// line, recorded since the last start of a recording and editable here), with the load and the
// line as they are set now. OK keeps them only when every line of the timeline is an action an
// exercise may hold; otherwise a message names the first one that is not.
class ExerciseDlg : public GlobalDlg {
    Q_OBJECT
public:
    ExerciseDlg(const sim::Exercise& start, QWidget* owner);
    ~ExerciseDlg() override;

    QLineEdit* titleField() { return m_title; }
    QPlainTextEdit* textField() { return m_text; }
    QPlainTextEdit* timelineField() { return m_timeline; }
    // What OK stored: the fields with the load and line it was opened with.
    const sim::Exercise& exercise() const { return m_exercise; }

protected:
    bool store() override;

private:
    sim::Exercise m_exercise;
    QLineEdit* m_title;
    QPlainTextEdit* m_text;
    QPlainTextEdit* m_timeline;
};

// What opening an exercise shows: its title as the caption, its text, and the offer to start
// its timeline. Closes with 1 (start the timeline) or 2 (not now).
class ExerciseOpenDlg : public BitButtonDlg {
    Q_OBJECT
public:
    ExerciseOpenDlg(const sim::Exercise& exercise, const std::vector<sim::Action>& actions,
                    QWidget* owner);
    ~ExerciseOpenDlg() override;

    void button(int id) override;
    QTextBrowser* textView() { return m_text; }
    QLabel* timelineLabel() { return m_timelineLabel; }
    // Null when the exercise has no timeline.
    QPushButton* startButton() { return m_start; }
    QPushButton* closeButton() { return m_close; }

private:
    QTextBrowser* m_text;
    QLabel* m_timelineLabel;
    QPushButton* m_start = nullptr;
    QPushButton* m_close;
};

} // namespace kelvra
