// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/controls/bitbuttondlg_view.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/session.h"
#include "kelvra/shell/globaldlg_view.h"

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QSpinBox;
class QTableWidget;
class QTextBrowser;

namespace kelvra {

// "Save as exercise…": a title, the text for the trainee and the timeline (one --at action per
// line, recorded since the last start of a recording and editable here), beside the state the
// recording started from: load, line, nominal voltage, each unit's tap and mode (editable) and
// its main settings (shown; the file keeps them all as they were). OK keeps them only when every
// line of the timeline is an action an exercise may hold and every value is a number; otherwise
// a message names the first one that is not.
class ExerciseDlg : public GlobalDlg {
    Q_OBJECT
public:
    ExerciseDlg(const scenario::Exercise& start, const scenario::StartState& state, QWidget* owner);
    ~ExerciseDlg() override;

    QLineEdit* titleField() { return m_title; }
    QPlainTextEdit* textField() { return m_text; }
    QPlainTextEdit* timelineField() { return m_timeline; }
    // What OK stored: the fields with the load and line it was opened with.
    const scenario::Exercise& exercise() const { return m_exercise; }
    // The start state with the nominal voltage OK stored.
    const scenario::StartState& startState() const { return m_state; }
    QLineEdit* loadField(int i) { return m_network[static_cast<std::size_t>(i)]; }
    QLineEdit* nominalField() { return m_nominal; }
    QTableWidget* unitTable() { return m_units; }

protected:
    bool store() override;

private:
    scenario::Exercise m_exercise;
    scenario::StartState m_state;
    QLineEdit* m_title;
    QPlainTextEdit* m_text;
    QPlainTextEdit* m_timeline;
    std::array<QLineEdit*, 4> m_network{}; // Iw, Ib, R, X
    QLineEdit* m_nominal = nullptr;
    QTableWidget* m_units = nullptr;
};

} // namespace kelvra
