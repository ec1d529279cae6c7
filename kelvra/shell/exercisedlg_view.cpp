// SPDX-License-Identifier: MIT
#include "kelvra/shell/exercisedlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/global_dialogs.h"
#include "kelvra/params/shared_utils.h"
#include "kelvra/params/strings.h"
#include "platform/qt/message_sink_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

namespace kelvra {

namespace {

DialogKind& exerciseKind() {
    static DialogKind kind;
    return kind;
}

constexpr int kHelpTopic = 4201;

QString text17(std::uint32_t id) {
    return QString::fromUtf8(GetString(id, 17));
}

QLabel* label(const QString& text, const QRect& dlu, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(dluRect(dlu.x(), dlu.y(), dlu.width(), dlu.height()));
    return l;
}

QString orNone(const std::optional<std::pair<std::string, std::string>>& pair, bool first) {
    if (!pair) {
        return QStringLiteral("–");
    }
    return QString::fromStdString(first ? pair->first : pair->second);
}

} // namespace

ExerciseDlg::ExerciseDlg(const sim::Exercise& start, QWidget* owner)
    : GlobalDlg(exerciseKind(), 0, kHelpTopic, owner), m_exercise(start),
      m_title(new QLineEdit(this)), m_text(new QPlainTextEdit(this)),
      m_timeline(new QPlainTextEdit(this)) {
    setUp(262, 214, text17(8001));
    label(text17(8002), QRect(7, 7, 60, 8), this);
    m_title->setGeometry(dluRect(7, 16, 210, 12));
    m_title->setText(QString::fromStdString(start.title));
    label(text17(8003), QRect(7, 32, 210, 8), this);
    m_text->setGeometry(dluRect(7, 41, 210, 48));
    m_text->setPlainText(QString::fromStdString(start.text));
    m_text->setTabChangesFocus(true);
    label(text17(8004), QRect(7, 93, 210, 8), this);
    const auto part = [&start](bool load, bool first) {
        return orNone(load ? start.load : start.line, first).toStdString();
    };
    label(QString::fromStdString(
              FormatText(GetString(8005, 17), {part(true, true), part(true, false),
                                               part(false, true), part(false, false)})),
          QRect(15, 102, 202, 8), this);
    label(text17(8006), QRect(7, 115, 240, 8), this);
    m_timeline->setGeometry(dluRect(7, 124, 210, 82));
    m_timeline->setTabChangesFocus(true);
    m_timeline->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines;
    for (const std::string& line : start.timeline) {
        lines << QString::fromStdString(line);
    }
    m_timeline->setPlainText(lines.join(QLatin1Char('\n')));
    addStandardButtons(228, 16, 33, 50);
    RegisterMessageOwner(this, this);
}

ExerciseDlg::~ExerciseDlg() {
    UnregisterMessageOwner(this);
}

bool ExerciseDlg::store() {
    std::vector<std::string> timeline;
    const QStringList lines = m_timeline->toPlainText().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i].trimmed().toStdString();
        if (line.empty()) {
            continue;
        }
        const sim::TimelineProblem problem = sim::CheckTimelineLine(line);
        if (problem != sim::TimelineProblem::None) {
            std::string text;
            if (problem == sim::TimelineProblem::FileAction) {
                text = FormatText(GetString(8008, 17), {line});
            } else if (problem == sim::TimelineProblem::TooLong) {
                text = FormatText(GetString(8003, 23),
                                  {std::to_string(i + 1),
                                   std::to_string(lines[i].trimmed().toUcs4().size()),
                                   std::to_string(sim::kMaxTimelineLineChars)});
            } else {
                text = FormatText(GetString(8007, 17), {std::to_string(i + 1), line});
            }
            ShowWarning(this, text);
            m_timeline->setFocus();
            return false;
        }
        timeline.push_back(line);
    }
    sim::Exercise exercise = m_exercise;
    exercise.title = m_title->text().simplified().toStdString();
    exercise.text = m_text->toPlainText().toStdString();
    exercise.timeline = std::move(timeline);
    // What the file cannot keep as it is is refused here, before a file is chosen, so that
    // nothing is saved that would open differently.
    const std::string problem = sim::ExerciseStoreProblem(exercise);
    if (!problem.empty()) {
        ShowWarning(this, problem);
        return false;
    }
    m_exercise = std::move(exercise);
    return true;
}

} // namespace kelvra
