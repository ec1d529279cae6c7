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

} // namespace kelvra
