// SPDX-License-Identifier: MIT
#include "kelvra/shell/exercisedlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/dialog_kind.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "platform/qt/message_sink_view.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>

namespace kelvra {

namespace {

// One dialog kind for every exercise dialog, made on the first call and kept for the rest of the
// run; each ExerciseDlg hands the same object to GlobalDlg.
DialogKind& exerciseKind() {
    static DialogKind kind;
    return kind;
}

constexpr int kExerciseHelpTopic = 4201;

// Texts of group 17: the dialog's title, the labels of its left side and two of the warnings store
// gives.
QString text17(std::uint32_t id) {
    return QString::fromUtf8(GetString(id, 17));
}

// Places a label at a rectangle given in dialog units, turned into pixels by dluRect; the parent
// owns it, and callers keep the pointer only to change its font or wrapping.
QLabel* label(const QString& text, const QRect& dlu, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(dluRect(dlu.x(), dlu.y(), dlu.width(), dlu.height()));
    return l;
}

// Texts of group 27: the labels of the start state's side and of the units table.
QString text27(std::uint32_t id) {
    return QString::fromUtf8(GetString(id, 27));
}

// The value of a key of the start state's configuration, or nothing.
std::string startValue(const scenario::StartState& state, const std::string& section,
                       const std::string& key) {
    // The first entry whose section and key both match wins; with none, the units table shows an
    // empty cell.
    for (const ParameterSnapshot::Entry& entry : state.configuration) {
        if (entry.section == section && entry.key == key) {
            return entry.value;
        }
    }
    return {};
}

} // namespace

// Each editor is made with the dialog as its parent, so all of them are deleted with it.
ExerciseDlg::ExerciseDlg(const scenario::Exercise& start, const scenario::StartState& state,
                         QWidget* owner)
    : GlobalDlg(exerciseKind(), 0, kExerciseHelpTopic, owner), m_exercise(start), m_state(state),
      m_title(new QLineEdit(this)), m_text(new QPlainTextEdit(this)),
      m_timeline(new QPlainTextEdit(this)), m_nominal(new QLineEdit(this)),
      m_units(new QTableWidget(this)) {
    setUp(470, 214, text17(8001));
    label(text17(8002), QRect(7, 7, 60, 8), this);
    m_title->setGeometry(dluRect(7, 16, 210, 12));
    m_title->setText(QString::fromStdString(start.title));
    label(text17(8003), QRect(7, 32, 210, 8), this);
    m_text->setGeometry(dluRect(7, 41, 210, 48));
    m_text->setPlainText(QString::fromStdString(start.text));
    m_text->setTabChangesFocus(true);
    label(text17(8006), QRect(7, 93, 210, 8), this);
    m_timeline->setGeometry(dluRect(7, 102, 210, 104));
    m_timeline->setTabChangesFocus(true);
    m_timeline->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines;
    for (const std::string& line : start.timeline) {
        lines << QString::fromStdString(line);
    }
    // One timeline entry per line; store splits the text back at the same '\n' and drops blank
    // lines.
    m_timeline->setPlainText(lines.join(QLatin1Char('\n')));

    // Where the recording started, beside what happened since.
    constexpr int kLeft = 226;
    auto* heading = label(text27(8000), QRect(kLeft, 7, 180, 8), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // Row 0 is the load, row 1 the line; their fields go to m_network[0..1] and m_network[2..3],
    // the order in which store reads pair(0) and pair(2). An absent pair leaves both fields blank.
    const std::array<const std::optional<std::pair<std::string, std::string>>*, 2> pairs{
        &start.load, &start.line};
    for (std::size_t row = 0; row < 2; ++row) {
        // Rows sit 14 dialog units apart, at 18 and 32; each label sits 2 units lower so that it
        // lines up with its field's text.
        const int y = 18 + static_cast<int>(row) * 14;
        label(text27(row == 0 ? 8001 : 8002), QRect(kLeft, y + 2, 80, 8), this);
        for (std::size_t k = 0; k < 2; ++k) {
            auto* field = new QLineEdit(this);
            // The two fields of a row are 42 units wide with 4 between them: at kLeft + 84 and
            // kLeft + 130.
            field->setGeometry(dluRect(kLeft + 84 + static_cast<int>(k) * 46, y, 42, 12));
            if (*pairs[row]) {
                field->setText(
                    QString::fromStdString(k == 0 ? (*pairs[row])->first : (*pairs[row])->second));
            }
            m_network[row * 2 + k] = field;
        }
    }
    label(text27(8003), QRect(kLeft, 48, 80, 8), this);
    m_nominal->setGeometry(dluRect(kLeft + 84, 46, 42, 12));
    // Shown in its shortest form; store compares the field against this same text to tell a typed
    // value from the start's own.
    m_nominal->setText(QString::fromStdString(scenario::ShortestNumberText(state.nominal)));

    const QStringList columns{text27(8004), text27(8005), text27(8006),
                              text27(8007), text27(8008), text27(8009)};
    m_units->setGeometry(dluRect(kLeft, 62, 180, 116));
    m_units->setColumnCount(static_cast<int>(columns.size()));
    m_units->setHorizontalHeaderLabels(columns);
    m_units->verticalHeader()->hide();
    m_units->setRowCount(state.units);
    m_units->setSelectionMode(QAbstractItemView::NoSelection);
    m_units->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto shown = [](const std::string& value) {
        auto* item = new QTableWidgetItem(QString::fromStdString(value));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int k = 0; k < state.units; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Unit letters count from 'A': row 0 is A, row 2 is C.
        auto* unit = new QTableWidgetItem(QString(QChar(u'A' + k)));
        unit->setTextAlignment(Qt::AlignCenter);
        m_units->setItem(k, 0, unit);
        // A unit without a start tap shows 0; store writes each spin box's value back, so after OK
        // every unit shown has a tap.
        auto* tap = new QSpinBox(m_units);
        tap->setRange(-scenario::kMaxExerciseTap, scenario::kMaxExerciseTap);
        tap->setValue(start.taps[i].value_or(0));
        m_units->setCellWidget(k, 1, tap);
        auto* manual = new QCheckBox(m_units);
        manual->setChecked(start.manual[i]);
        m_units->setCellWidget(k, 2, manual);
        // Index 9 is ':', as the file names its tenth unit.
        const std::string section = std::string("Regler ") + static_cast<char>('1' + k);
        // These three columns only show the start's configuration; store does not read them back.
        m_units->setItem(k, 3, shown(startValue(state, section, "RegSollwert")));
        m_units->setItem(k, 4, shown(startValue(state, section, "RegRegelabw")));
        m_units->setItem(k, 5, shown(startValue(state, section, "RegZeitfaktor")));
    }
    m_units->resizeColumnsToContents();
    auto* note = label(text27(8010), QRect(kLeft, 181, 180, 26), this);
    note->setWordWrap(true);
    addStandardButtons(414, 16, 33, 50);
    // Paired with UnregisterMessageOwner in the destructor.
    RegisterMessageOwner(this, this);
}

ExerciseDlg::~ExerciseDlg() {
    UnregisterMessageOwner(this);
}

// Checks the timeline and the nominal voltage, then builds a new exercise from every field and
// commits it only when all checks pass. On a refusal it returns false after a warning and a change
// of focus, and it leaves m_exercise and m_state as they were.
bool ExerciseDlg::store() {
    std::vector<std::string> timeline;
    const QStringList lines = m_timeline->toPlainText().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i].trimmed().toStdString();
        if (line.empty()) {
            continue;
        }
        const scenario::TimelineProblem problem = scenario::CheckTimelineLine(line);
        if (problem != scenario::TimelineProblem::None) {
            std::string text;
            if (problem == scenario::TimelineProblem::FileAction) {
                text = FormatText(GetString(8008, 17), {line});
            } else if (problem == scenario::TimelineProblem::TooLong) {
                // The length is counted in code points of the trimmed line, so a character outside
                // the basic plane counts once.
                text = FormatText(GetString(8003, 23),
                                  {std::to_string(i + 1),
                                   std::to_string(lines[i].trimmed().toUcs4().size()),
                                   std::to_string(scenario::kMaxTimelineLineChars)});
            } else {
                text = FormatText(GetString(8007, 17), {std::to_string(i + 1), line});
            }
            ShowWarning(this, text);
            m_timeline->setFocus();
            return false;
        }
        timeline.push_back(line);
    }
    // Only a value the trainer typed is checked: the start's own was valid when it was taken.
    double nominal = m_state.nominal;
    const std::string nominalText = m_nominal->text().trimmed().toStdString();
    // Any other spelling of the same value, a trailing zero for example, counts as typed and is
    // parsed and checked.
    const bool nominalTyped = nominalText != scenario::ShortestNumberText(m_state.nominal);
    if (nominalTyped && ParseNumber(nominalText, nominal) != 0) {
        ShowWarning(this, FormatText(GetString(8011, 27), {nominalText}));
        m_nominal->setFocus();
        return false;
    }
    // A value refused here gets no warning from this code; only the focus moves to the field.
    if (nominalTyped && Globals().CheckVar(kVarNennspannung, nominal, 1) != 0) {
        m_nominal->setFocus();
        return false;
    }
    // The work is done on a copy, so an exercise refused below leaves the dialog's own untouched.
    scenario::Exercise exercise = m_exercise;
    // Both fields empty: the exercise leaves that pair as it finds it.
    const auto pair =
        [this](std::size_t first) -> std::optional<std::pair<std::string, std::string>> {
        std::pair<std::string, std::string> values{
            m_network[first]->text().trimmed().toStdString(),
            m_network[first + 1]->text().trimmed().toStdString()};
        if (values.first.empty() && values.second.empty()) {
            return std::nullopt;
        }
        return values;
    };
    exercise.load = pair(0);
    exercise.line = pair(2);
    // At most ten rows are read back; a cell without the expected widget keeps the value the
    // exercise had.
    for (int k = 0; k < m_units->rowCount() && k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (const auto* tap = qobject_cast<QSpinBox*>(m_units->cellWidget(k, 1))) {
            exercise.taps[i] = tap->value();
        }
        if (const auto* manual = qobject_cast<QCheckBox*>(m_units->cellWidget(k, 2))) {
            exercise.manual[i] = manual->isChecked();
        }
    }
    // The title's inner runs of whitespace become single spaces and its ends are trimmed; the text
    // is kept exactly as typed.
    exercise.title = m_title->text().simplified().toStdString();
    exercise.text = m_text->toPlainText().toStdString();
    exercise.timeline = std::move(timeline);
    // What the file cannot keep as it is is refused here, before a file is chosen, so that
    // nothing is saved that would open differently.
    const std::string problem = scenario::ExerciseStoreProblem(exercise);
    if (!problem.empty()) {
        ShowWarning(this, problem);
        return false;
    }
    // Committed only here, after every check has passed.
    m_exercise = std::move(exercise);
    m_state.nominal = nominal;
    return true;
}

} // namespace kelvra
