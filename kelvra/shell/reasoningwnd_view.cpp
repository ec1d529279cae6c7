// SPDX-License-Identifier: MIT
#include "kelvra/shell/reasoningwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/reasoning.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/counted_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/paced_repaint_view.h"
#include "kelvra/shell/recorderview_common_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStaticText>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvra {

namespace {

// Text ids of group 15.
enum : int {
    // kTextFirstOutcome is offset by the Outcome's integer value, so the outcome texts must stay
    // in that enum's order.
    kTextTitle = 8001,
    kTextMeasured = 8005,
    kTextSetpoint = 8006,
    kTextBand = 8007,
    kTextDeviation = 8008,
    kTextInfluence = 8009,
    kTextLdc = 8010,
    kTextParallel = 8011,
    kTextEffective = 8012,
    kTextProgress = 8013,
    kTextNextCommand = 8014,
    kTextPause = 8015,
    kTextBands = 8016,
    kTextNoCommand = 8019,
    kTextNoPause = 8020,
    kTextPauseLeft = 8021,
    kTextFirstOutcome = 8022, // one per ControlStepTerms::Outcome, in its order
    kTextHeld = 8029,
    kTextLower = 8030,
    kTextRaise = 8031,
    kTextUnitCaption = 8039,
    kTextNextStep = 8040,
};

// Texts of group 22: the next command with its count of steps.
constexpr std::uint32_t kReasoningWindowTextGroup = 22;
// Read with GetString from group 22, not through InsightText; 8005 here is a different text from
// kTextMeasured, which has the same number in the other group.
constexpr std::uint32_t kTextRaiseIn = 8004;
constexpr std::uint32_t kTextLowerIn = 8005;

// The text is used as a printf format, so its conversions must match the arguments passed; every
// caller here passes one double.
QString format(int id, auto... values) {
    return QString::asprintf(InsightText(id).toUtf8().constData(), values...);
}

// With sign, positive values get a plus: 1.5 gives "+1.50 %", while -1.5 gives "-1.50 %" either
// way.
QString percent(double value, bool sign = false) {
    return QString::asprintf(sign ? "%+.2f %%" : "%.2f %%", value);
}

} // namespace

ReasoningWnd::ReasoningWnd(Simulation& simulation, QWidget* parent)
    : RecorderWindow(simulation, kHelpTopic, parent) {
    setFont(DialogFont());
    auto* unitLabel = new QLabel(this);
    unitLabel->setObjectName(QStringLiteral("unitLabel"));
    m_unit = new QComboBox(this);
    unitLabel->setBuddy(m_unit);
    QPushButton* help = createHelpButton();
    auto* top = new QHBoxLayout;
    top->addWidget(unitLabel);
    top->addWidget(m_unit);
    top->addStretch(1);
    top->addWidget(help);
    m_panel = new ReasoningPanel(*this, simulation, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dluX(4), dluY(4), dluX(4), dluY(4));
    layout->addLayout(top);
    layout->addWidget(m_panel, 1);

    // Fills the unit list and the texts before the pacer and the observer exist; relabel() uses
    // neither.
    relabel();
    // Choosing another unit repaints at once instead of going through the pacer.
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this] { m_panel->update(); });
    // The pacer's show first brings the list in line with the units that are present, then
    // repaints.
    m_pacer = new PacedRepaint(
        kPaceMs,
        [this] {
            follow();
            m_panel->update();
        },
        this);
    observeInstants([this](EventKernel::Ms, bool tickRan) {
        // A step of the unit shown, or the pause starting or ending, changes what it says.
        const RegulatorReasoning why = ExplainRegulator(this->simulation(), unit());
        // Comparing with the step number and pause state seen last means an instant that ran no
        // tick and changed neither asks for no repaint.
        if (tickRan || why.step.number != m_lastStep || why.commandPause != m_lastPause) {
            m_lastStep = why.step.number;
            m_lastPause = why.commandPause;
            m_pacer->changed();
        }
    });
    resize(dluX(200), dluY(190));
}

ReasoningWnd::~ReasoningWnd() = default;

void ReasoningWnd::relabel() {
    setWindowTitle(InsightText(kTextTitle));
    findChild<QLabel*>(QStringLiteral("unitLabel"))->setText(InsightText(kTextUnitCaption));
    relabelHelp();
    follow();
    m_panel->update();
}

void ReasoningWnd::follow() {
    // The list holds the present units only; a removed one gives way to the last one left.
    const int units = simulation().mainWindow().unitCount();
    // Only the count is compared, so the list is rebuilt only when units were added or removed.
    if (m_unit->count() == units) {
        return;
    }
    // Keeps clear() and the re-adding from emitting currentIndexChanged, which would repaint at
    // each step of the rebuild.
    const QSignalBlocker quiet(m_unit);
    // An empty list has index -1, read as 0. Example: unit C (index 2) chosen and two units left
    // gives min(2, 1) = 1, unit B.
    const int chosen = std::max(0, m_unit->currentIndex());
    m_unit->clear();
    for (int k = 0; k < units; ++k) {
        m_unit->addItem(UnitLetter(k));
    }
    // With no units, min(chosen, -1) is -1 and nothing is selected.
    m_unit->setCurrentIndex(std::min(chosen, units - 1));
    m_panel->update();
}

void ReasoningWnd::setUnit(int unit) {
    follow();
    // An index outside the rebuilt list leaves the selection as it was.
    if (unit >= 0 && unit < m_unit->count()) {
        m_unit->setCurrentIndex(unit);
    }
}

int ReasoningWnd::unit() const {
    // An empty list (index -1) reads as unit 0.
    return std::max(0, m_unit->currentIndex());
}

ReasoningPanel::ReasoningPanel(ReasoningWnd& owner, Simulation& simulation, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_simulation(simulation) {
    setMinimumSize(dluX(180), dluY(160));
    // paintEvent fills the whole rectangle white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReasoningPanel::write(QPainter& p, const QPointF& baseline, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // Plain and bold texts are kept apart because a QStaticText is prepared for one font.
    LaidOut& texts = m_laidOut[p.font().bold() ? 1 : 0];
    auto it = texts.now.constFind(text);
    if (it == texts.now.constEnd()) {
        // A text the last paint wrote moves from before to now with its layout; when absent,
        // take() returns a QStaticText with empty text, which is then laid out here.
        QStaticText laid = texts.before.take(text);
        if (laid.text().isEmpty()) {
            laid.setText(text);
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), p.font());
        }
        it = texts.now.insert(text, laid);
    }
    // drawStaticText places the top-left corner, so the ascent is subtracted to put the baseline
    // at the given y.
    p.drawStaticText(QPointF(baseline.x(), baseline.y() - QFontMetricsF(p.font()).ascent()), *it);
}

void ReasoningPanel::paintEvent(QPaintEvent*) {
    using Outcome = ControlStepTerms::Outcome;
    ++m_paints;
    m_lines.clear();
    // A font change makes every prepared layout stale, so both generations are dropped.
    if (m_laidOutFont != font()) {
        m_laidOutFont = font();
        for (LaidOut& texts : m_laidOut) {
            texts.now.clear();
            texts.before.clear();
        }
    }
    // What the last paint wrote becomes before; any of it this paint does not write again is gone
    // after the next swap.
    for (LaidOut& texts : m_laidOut) {
        texts.before.swap(texts.now);
        texts.now.clear();
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int lineH = metrics.height() + 2;
    const int unit = m_owner.unit();
    const RegulatorReasoning why = ExplainRegulator(m_simulation, unit);
    const ControlStepTerms& step = why.step;
    const QColor colour = UnitColour(unit);
    const int left = dluX(4);
    // Values start at half the width plus a margin, whatever the label's length.
    const int valueX = width() / 2 + dluX(4);
    int y = dluY(4) + metrics.ascent();

    const auto row = [&](int label, const QString& value, const QColor& ink = Qt::black) {
        const QString text = InsightText(label);
        p.setPen(Qt::black);
        write(p, QPointF(left, y), text);
        p.setPen(ink);
        write(p, QPointF(valueX, y), value);
        m_lines << text + QStringLiteral(": ") + value;
        y += lineH;
    };
    const auto bands = [&](double v) { return format(kTextBands, v); };
    // A band of zero or less gives 0 bands instead of a division by it.
    const auto inBands = [&](double volts) { return step.band > 0 ? volts / step.band : 0.0; };

    p.setPen(colour);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    write(p, QPointF(left, y), UnitLetter(unit));
    p.setFont(font());
    y += lineH;
    // An absent unit shows only its letter; no rows are written, so lines() stays empty.
    if (!why.present) {
        return;
    }
    // None and Slave steps carry no computed terms, so each value row shows a dash.
    const bool computed = step.outcome != Outcome::None && step.outcome != Outcome::Slave;
    const QString none = QStringLiteral("-");
    row(kTextMeasured, computed ? percent(step.voltage) : none);
    row(kTextSetpoint, computed ? percent(step.setpoint) : none);
    row(kTextBand, computed ? percent(step.band) : none);
    row(kTextDeviation, computed ? percent(why.deviation, true) + QStringLiteral("  (") +
                                       bands(inBands(why.deviation)) + QLatin1Char(')')
                                 : none);
    // Influence and line drop compensation are shown with the opposite sign of the stored term.
    row(kTextInfluence, computed ? percent(-why.currentInfluence, true) : none);
    row(kTextLdc, computed ? percent(-why.lineDropCompensation, true) : none);
    row(kTextParallel, computed ? percent(why.parallelProgram, true) + QStringLiteral("  (") +
                                      bands(step.parallel) + QLatin1Char(')')
                                : none);
    // A step that switched programs computed terms but decided nothing, so the effective deviation
    // and its marks are left out.
    const bool decided = computed && step.outcome != Outcome::ProgramSwitched;
    m_scale = ScaleDrawn{};
    // Red once the effective deviation reaches a whole band either way, e.g. -1.00 or +1.30.
    row(kTextEffective, decided ? bands(step.x) : none,
        decided && std::fabs(step.x) >= 1.0 ? QColor(192, 0, 0) : QColor(Qt::black));

    // The effective deviation on a fixed scale of bands, with the band itself shaded: how far
    // the measured value and then each correction put it from the setpoint. A value beyond
    // the scale stands at its end under an arrow and its number.
    const double reach = kDeviationScaleBands;
    // The skipped line is where the texts for values beyond the scale are written.
    y += lineH; // the line for values beyond the scale
    const QRectF scale(left + dluX(8), y - metrics.ascent() + 2, width() - 2 * left - dluX(16),
                       dluY(10));
    const auto xOf = [&](double b) {
        // Maps a place to pixels: an at of -reach lands on the left edge, 0 in the middle, +reach
        // on the right edge.
        return scale.left() + (PlaceOnDeviationScale(b).at + reach) / (2 * reach) * scale.width();
    };
    QColor fill = colour;
    fill.setAlpha(40);
    // Shades the band itself, from -1 to +1 bands.
    p.fillRect(QRectF(QPointF(xOf(-1), scale.top()), QPointF(xOf(1), scale.bottom())), fill);
    p.setPen(Qt::gray);
    p.drawRect(scale);
    // A tick and its number at every whole band.
    const int tickH = dluY(2);
    // Ticks run over whole bands only; a fractional reach is truncated.
    for (int b = -static_cast<int>(reach); b <= static_cast<int>(reach); ++b) {
        const double x = xOf(b);
        p.setPen(b == 0 ? Qt::black : Qt::gray);
        // The zero tick spans the scale's full height; the others only reach in by tickH.
        p.drawLine(QPointF(x, b == 0 ? scale.top() : scale.bottom() - tickH),
                   QPointF(x, scale.bottom() + tickH));
        // Positive numbers get a plus, as in "+2"; zero and negatives print as they are.
        const QString number = b > 0 ? QStringLiteral("+%1").arg(b) : QString::number(b);
        p.setPen(Qt::darkGray);
        write(p,
              QPointF(x - metrics.horizontalAdvance(number) / 2.0,
                      scale.bottom() + tickH + metrics.ascent()),
              number);
    }
    m_scale.reach = reach;
    if (decided) {
        const double raw = inBands(why.deviation);
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        // The measured deviation is a thin dashed grey line, the effective one a thick line in the
        // unit's colour.
        p.drawLine(QPointF(xOf(raw), scale.top()), QPointF(xOf(raw), scale.bottom()));
        p.setPen(QPen(colour, 3));
        p.drawLine(QPointF(xOf(step.x), scale.top()), QPointF(xOf(step.x), scale.bottom()));
        m_scale.measured = PlaceOnDeviationScale(raw);
        m_scale.effective = PlaceOnDeviationScale(step.x);
        // Beyond an end: an arrow out of the scale and the value it stands for, on the line
        // kept free above it; the effective deviation's at the end in the unit's colour, the
        // measured one's in grey, inside it when both are past the same end.
        double used[2] = {0.0, 0.0}; // px taken from the left and from the right end
        const auto beyond = [&](const ScalePlace& place, double value, const QColor& ink) {
            if (place.beyond == 0) {
                return;
            }
            const bool right = place.beyond > 0;
            const QString arrow = right ? QStringLiteral("\u25B6") : QStringLiteral("\u25C0");
            const QString text = right ? QString::asprintf("%+.1f ", value) + arrow
                                       : arrow + QString::asprintf(" %+.1f", value);
            const double w = metrics.horizontalAdvance(text);
            double& taken = used[right ? 1 : 0];
            // A right-end text is placed leftward from the edge minus what is taken. Example: the
            // effective text 40 px wide goes at right - 40; the measured one then starts before
            // that by its own width plus dluX(4).
            const double textX = right ? scale.right() - taken - w : scale.left() + taken;
            taken += w + dluX(4);
            p.setPen(ink);
            write(p, QPointF(textX, scale.top() - metrics.descent() - 1), text);
            m_scale.beyondTexts << text;
        };
        // Effective first so that it gets the place at the end; the measured text goes inside it.
        beyond(m_scale.effective, step.x, colour);
        beyond(m_scale.measured, raw, Qt::gray);
    }
    // Steps past the scale, its ticks and their numbers, plus half a line of space.
    y += static_cast<int>(scale.height()) + tickH + metrics.height() + lineH / 2;

    // What the step made of it.
    const int outcomeId =
        why.requestPending ? kTextHeld : kTextFirstOutcome + static_cast<int>(step.outcome);
    const QString outcome = InsightText(outcomeId);
    p.setPen(Qt::black);
    p.setFont(bold);
    write(p, QPointF(left, y), outcome);
    p.setFont(font());
    m_lines << outcome;
    y += lineH;

    // The integrator's progress: from the middle towards Lower (left) or Raise (right).
    m_progress = why.progress;
    write(p, QPointF(left, y), InsightText(kTextProgress));
    m_lines << InsightText(kTextProgress) + QStringLiteral(": ") +
                   QString::number(why.progress, 'f', 2);
    y += lineH / 2;
    const QString lowerText = InsightText(kTextLower);
    const QString raiseText = InsightText(kTextRaise);
    // The side columns are as wide as the longer of the Lower and Raise texts, so the bar stays
    // centred.
    const int textW =
        std::max(metrics.horizontalAdvance(lowerText), metrics.horizontalAdvance(raiseText)) +
        dluX(3);
    const QRectF bar(left + textW, y, width() - 2 * (left + textW), dluY(9));
    // Puts the text's vertical middle roughly on the bar's centre line.
    write(p, QPointF(left, bar.center().y() + metrics.ascent() / 2.0 - 1), lowerText);
    write(p, QPointF(bar.right() + dluX(3), bar.center().y() + metrics.ascent() / 2.0 - 1),
          raiseText);
    const double mid = bar.center().x();
    // Progress is clamped to [-1, 1]; 0.5 fills from the middle to three quarters across, -1 to
    // the left edge.
    const double end = mid + std::clamp(why.progress, -1.0, 1.0) * bar.width() / 2;
    p.fillRect(
        QRectF(QPointF(std::min(mid, end), bar.top()), QPointF(std::max(mid, end), bar.bottom())),
        std::fabs(why.progress) >= 1.0 ? QColor(192, 0, 0) : colour);
    p.setPen(Qt::gray);
    p.drawRect(bar);
    p.setPen(Qt::black);
    p.drawLine(QPointF(mid, bar.top() - 2), QPointF(mid, bar.bottom() + 2));
    y += static_cast<int>(bar.height()) + lineH;

    QString next = InsightText(kTextNoCommand);
    // Both the time and the count of steps must be known; otherwise the no-command text stays.
    if (why.msLeft && why.stepsLeft) {
        // The count of steps in the form its number wants: "1 step", "2 steps".
        next = QString::asprintf(
            GetString(why.raise ? kTextRaiseIn : kTextLowerIn, kReasoningWindowTextGroup),
            static_cast<double>(*why.msLeft) / 1000.0,
            CountedText(*why.stepsLeft, CountedNoun::Step).c_str());
    }
    row(kTextNextCommand, next);
    row(kTextPause, why.commandPause
                        ? format(kTextPauseLeft, static_cast<double>(why.commandPauseLeft) / 1000.0)
                        : InsightText(kTextNoPause));
    p.setPen(Qt::gray);
    // Written in grey under the rows without the label column, but still recorded in lines().
    const QString nextStep = format(kTextNextStep, static_cast<double>(why.nextStepIn) / 1000.0);
    write(p, QPointF(left, y), nextStep);
    m_lines << nextStep;
}

} // namespace kelvra
