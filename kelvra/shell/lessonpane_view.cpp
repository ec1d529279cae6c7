// SPDX-License-Identifier: MIT
#include "kelvra/shell/lessonpane_view.h"

#include "kelvra/engine/realtime_driver.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/session.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kelvra {

namespace {

QString text24(std::uint32_t id) {
    return QString::fromUtf8(GetString(id, 24));
}

// Unit 0 gives 'A', 2 gives 'C'.
QString unitLetter(int unit) {
    return QString(QChar(u'A' + unit));
}

} // namespace

// The decoder notes any invalid UTF-8. If it finds one, the whole text is read byte by byte as
// Latin-1 instead: "caf" followed by byte 0xE9 is not UTF-8 and comes out as "café".
QString ExerciseText(const std::string& text) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArray::fromStdString(text));
    if (!utf8.hasError()) {
        return decoded;
    }
    return QString::fromLatin1(QByteArray::fromStdString(text));
}

// The widgets are created without a parent and are parented to body when the layout takes them.
LessonPane::LessonPane(const scenario::Session& session, QWidget* parent)
    : QDockWidget(parent), m_lesson(session), m_title(new QLabel), m_text(new QTextBrowser),
      m_progress(new QLabel), m_start(new QPushButton), m_restart(new QPushButton) {
    setObjectName(QStringLiteral("lessonPane"));
    // Closable and movable only: the pane cannot float.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);
    m_progress->setWordWrap(true);
    // Links in the lesson text do not navigate away from it.
    m_text->setOpenLinks(false);
    layout->addWidget(m_title);
    // Stretch 1 gives the text all the spare height.
    layout->addWidget(m_text, 1);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_restart);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setWidget(body);
    connect(m_start, &QPushButton::clicked, this, &LessonPane::startRequested);
    connect(m_restart, &QPushButton::clicked, this, &LessonPane::restartRequested);
    // The texts are filled in only once every widget exists.
    refresh();
}

void LessonPane::refresh() {
    setWindowTitle(text24(8001));
    m_start->setText(text24(8002));
    m_restart->setText(text24(8003));
    const scenario::Exercise& exercise = m_lesson.lesson().exercise;
    m_title->setText(ExerciseText(exercise.titleIn(LanguageIndex)));
    m_text->setPlainText(ExerciseText(exercise.textIn(LanguageIndex)));
    // Clearing the cache makes refreshProgress set the label even if its text is unchanged.
    m_shownProgress.clear();
    refreshProgress();
}

void LessonPane::refreshProgress() {
    QString progress;
    const scenario::Action* next = m_lesson.nextAction();
    // Without a next action, at stays empty and is not used.
    const QString at =
        next != nullptr ? QString::fromStdString(SimulatedTimeText(next->timeMs)) : QString();
    // Not started: the first action with its time (8004), or 8007 when the timeline is empty.
    // Started: the next action (8005), or 8006 when none is left.
    if (!m_lesson.lessonStarted()) {
        progress = next != nullptr ? text24(8004).arg(at, describe(*next)) : text24(8007);
    } else if (next != nullptr) {
        progress = text24(8005).arg(at, describe(*next));
    } else {
        progress = text24(8006);
    }
    // Start is enabled only for an active lesson not yet started. Restart is enabled while a
    // lesson is active or its path is still known.
    m_start->setEnabled(m_lesson.lessonActive() && !m_lesson.lessonStarted());
    m_restart->setEnabled(m_lesson.lessonActive() || !m_lesson.lessonPath().empty());
    // This runs after every instant, so the label is set only when its text differs.
    if (progress != m_shownProgress) {
        m_shownProgress = progress;
        m_progress->setText(progress);
    }
}

QString LessonPane::describe(const scenario::Action& action) {
    using Kind = scenario::Action::Kind;
    const QString first = QString::fromStdString(action.first);
    const QString second = QString::fromStdString(action.second);
    switch (action.kind) {
    // Load and Line fill in both strings, Nominal the number, and the unit kinds the unit's
    // letter.
    case Kind::Load:
        return text24(8009).arg(first, second);
    case Kind::Line:
        return text24(8010).arg(first, second);
    case Kind::Nominal:
        return text24(8011).arg(action.number);
    case Kind::Raise:
        return text24(8012).arg(unitLetter(action.unit));
    case Kind::Lower:
        return text24(8013).arg(unitLetter(action.unit));
    case Kind::Manual:
        return text24(8014).arg(unitLetter(action.unit));
    case Kind::Auto:
        return text24(8015).arg(unitLetter(action.unit));
    case Kind::Add:
        return text24(8016);
    case Kind::Remove:
        return text24(8017);
    case Kind::Trafo:
    case Kind::Reg:
    case Kind::Open:
    case Kind::Save:
        // These kinds, and any value outside the listed cases, get the general text 8018 with the
        // unit's letter.
        break;
    }
    return text24(8018).arg(unitLetter(action.unit));
}

void LessonPane::closeEvent(QCloseEvent* event) {
    // Closing the pane emits closed, which LessonFlow connects to end.
    QDockWidget::closeEvent(event);
    emit closed();
}

} // namespace kelvra
