// SPDX-License-Identifier: MIT
#include "kelvra/shell/trendwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/globals.h"
#include "kelvra/shell/recorderview_common_view.h"
#include "platform/qt/message_sink_view.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace kelvra {

namespace {

// Text ids of group 14.
enum : int {
    kTextTrendTitle = 8003,
    kTextBusbar = 8005,
    kTextVoltage = 8006,
    kTextTap = 8007,
    kTextCurrent = 8008,
    kTextWindow = 8009,
    kTextPause = 8010,
    kTextResume = 8011,
    kTextMinutes = 8012,
    kTextLookBack = 8042,
};

// The first sample at or after `t`.
std::size_t firstAtOrAfter(const Recorder& recorder, long long t) {
    std::size_t lo = 0;
    std::size_t hi = recorder.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (recorder.at(mid).at < t) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

struct Range {
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    void add(double v) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    bool empty() const { return lo > hi; }
    // Widened by `pad` on both sides, and to at least `minimum` in all.
    void settle(double pad, double minimum, double fallbackLo, double fallbackHi) {
        if (empty()) {
            lo = fallbackLo;
            hi = fallbackHi;
            return;
        }
        lo -= pad;
        hi += pad;
        if (hi - lo < minimum) {
            const double mid = (lo + hi) / 2;
            lo = mid - minimum / 2;
            hi = mid + minimum / 2;
        }
    }
};

// One line of the chart, gathered in value space while the samples are walked (the scales are
// known only afterwards). Each pixel column gets the first, lowest, highest and last value of its
// samples, so that a dip of a single tick stays visible however long the window, and the line
// never has more than four points per column.
struct Trace {
    enum class Pane { Upper, Lower };
    Trace(Pane in, const Range* scale, QPen drawnWith, bool stepped = false)
        : pane(in), range(scale), pen(std::move(drawnWith)), steps(stepped) {}

    Pane pane;
    const Range* range;
    QPen pen;
    bool steps;
    QPolygonF points;
    int column = 0;
    bool open = false;
    double first = 0.0, low = 0.0, high = 0.0, last = 0.0;

    void add(int c, double v) {
        if (!open || c != column) {
            flush();
            column = c;
            first = low = high = v;
            open = true;
        }
        low = std::min(low, v);
        high = std::max(high, v);
        last = v;
    }
    void flush() {
        if (!open) {
            return;
        }
        const double x = column;
        if (steps && !points.isEmpty()) {
            points << QPointF(x, points.constLast().y());
        }
        points << QPointF(x, first);
        if (low < high) {
            points << QPointF(x, low) << QPointF(x, high);
        }
        if (last < first || last > first) {
            points << QPointF(x, last);
        }
        open = false;
    }
};

// Grid spacing of the time axis for a window, so that about five lines are drawn.
long long gridStepMs(long long window) {
    for (long long step : {10000LL, 30000LL, 60000LL, 120000LL, 300000LL, 600000LL, 1200000LL,
                           1800000LL, 3600000LL}) {
        if (window / step <= 6) {
            return step;
        }
    }
    return 3600000LL;
}

} // namespace

TrendWnd::TrendWnd(Recorder& recorder, Simulation& simulation, QWidget* parent)
    : QWidget(parent, Qt::Window), m_recorder(recorder), m_simulation(simulation) {
    setFont(LayoutFont());
    auto* controls = new QVBoxLayout;
    controls->setSpacing(dluY(2));
    for (int k = 0; k < 10; ++k) {
        auto* box = new QCheckBox(UnitLetter(k), this);
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, UnitColour(k));
        box->setPalette(palette);
        box->setChecked(true);
        controls->addWidget(box);
        m_units[static_cast<std::size_t>(k)] = box;
    }
    m_busbar = new QCheckBox(this);
    m_voltage = new QCheckBox(this);
    m_tap = new QCheckBox(this);
    m_current = new QCheckBox(this);
    m_busbar->setChecked(true);
    m_voltage->setChecked(true);
    m_tap->setChecked(true);
    controls->addSpacing(dluY(4));
    for (QCheckBox* box : {m_busbar, m_voltage, m_tap, m_current}) {
        controls->addWidget(box);
    }
    controls->addSpacing(dluY(4));
    auto* windowLabel = new QLabel(this);
    windowLabel->setObjectName(QStringLiteral("windowLabel"));
    m_window = new QComboBox(this);
    windowLabel->setBuddy(m_window);
    controls->addWidget(windowLabel);
    controls->addWidget(m_window);
    m_pause = new QPushButton(this);
    m_pause->setCheckable(true);
    controls->addWidget(m_pause);
    controls->addStretch(1);
    m_csv = new QPushButton(this);
    m_png = new QPushButton(this);
    m_help = new QPushButton(this);
    for (QPushButton* button : {m_csv, m_png, m_help}) {
        controls->addWidget(button);
    }

    m_chart = new TrendChart(*this, recorder, this);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setEnabled(false);
    m_scroll->setObjectName(QStringLiteral("lookBack"));
    auto* right = new QVBoxLayout;
    right->addWidget(m_chart, 1);
    right->addWidget(m_scroll);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(dluX(4), dluY(4), dluX(4), dluY(4));
    layout->addLayout(controls);
    layout->addLayout(right, 1);

    relabel();
    m_window->setCurrentIndex(1);

    const auto repaint = [this] { m_chart->update(); };
    for (QCheckBox* box : m_units) {
        connect(box, &QCheckBox::toggled, this, repaint);
    }
    for (QCheckBox* box : {m_busbar, m_voltage, m_tap, m_current}) {
        connect(box, &QCheckBox::toggled, this, repaint);
    }
    connect(m_window, &QComboBox::currentIndexChanged, this, [this] {
        updateScrollRange();
        m_chart->update();
    });
    connect(m_pause, &QPushButton::toggled, this, &TrendWnd::pauseToggled);
    connect(m_csv, &QPushButton::clicked, this, [this] {
        const QString path =
            ChooseExportFile(this, ExportKind::Csv, QStringLiteral("trend.csv"), m_chooser);
        if (!path.isEmpty()) {
            exportCsv(path);
        }
    });
    connect(m_png, &QPushButton::clicked, this, [this] {
        const QString path =
            ChooseExportFile(this, ExportKind::Png, QStringLiteral("trend.png"), m_chooser);
        if (!path.isEmpty()) {
            exportPng(path);
        }
    });
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelp(this, kHelpTopic); });
    RegisterMessageOwner(this, this);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int seconds) {
        if (paused()) {
            m_frozenEnd = static_cast<long long>(seconds) * 1000;
            m_chart->update();
        }
    });
    m_observerId = m_simulation.addInstantObserver([this](EventKernel::Ms, bool tickRan) {
        if (tickRan) {
            tick();
        }
    });
    tick();
    resize(dluX(330), dluY(180));
}

TrendWnd::~TrendWnd() {
    UnregisterMessageOwner(this);
    m_simulation.removeInstantObserver(m_observerId);
}

bool TrendWnd::exportCsv(const QString& path) {
    return ExportBytes(this, path, RecordedCsv(m_recorder));
}

bool TrendWnd::exportPng(const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_chart->grab().save(&buffer, "PNG");
    return ExportBytes(this, path, std::string_view(bytes.constData(), bytes.size()));
}

void TrendWnd::showOnly(int unit) {
    for (int k = 0; k < 10; ++k) {
        m_units[static_cast<std::size_t>(k)]->setChecked(k == unit);
    }
    m_voltage->setChecked(true);
}

void TrendWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this, kHelpTopic);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrendWnd::relabel() {
    setWindowTitle(RecorderText(kTextTrendTitle));
    m_busbar->setText(RecorderText(kTextBusbar));
    m_voltage->setText(RecorderText(kTextVoltage));
    m_tap->setText(RecorderText(kTextTap));
    m_current->setText(RecorderText(kTextCurrent));
    findChild<QLabel*>(QStringLiteral("windowLabel"))->setText(RecorderText(kTextWindow));
    const int chosen = m_window->currentIndex();
    m_window->clear();
    for (int minutes : kWindowMinutes) {
        m_window->addItem(
            QString::asprintf(RecorderText(kTextMinutes).toUtf8().constData(), minutes));
    }
    m_window->setCurrentIndex(chosen < 0 ? 1 : chosen);
    m_pause->setText(RecorderText(paused() ? kTextResume : kTextPause));
    m_scroll->setToolTip(RecorderText(kTextLookBack));
    m_csv->setText(InsightText(8033));
    m_png->setText(InsightText(8034));
    m_help->setText(InsightText(8032));
}

bool TrendWnd::paused() const {
    return m_pause->isChecked();
}

long long TrendWnd::windowMs() const {
    const int i =
        std::clamp(m_window->currentIndex(), 0, static_cast<int>(kWindowMinutes.size()) - 1);
    return static_cast<long long>(kWindowMinutes[static_cast<std::size_t>(i)]) * 60000;
}

long long TrendWnd::viewEnd() const {
    if (paused()) {
        return m_frozenEnd;
    }
    return m_recorder.size() == 0 ? 0 : static_cast<long long>(m_recorder.latest().at);
}

bool TrendWnd::unitChosen(int unit) const {
    const QCheckBox* box = m_units[static_cast<std::size_t>(unit)];
    return !box->isHidden() && box->isChecked();
}

void TrendWnd::tick() {
    const int units = m_simulation.mainWindow().unitCount();
    for (int k = 0; k < 10; ++k) {
        m_units[static_cast<std::size_t>(k)]->setHidden(k >= units);
    }
    if (paused()) {
        // The view stays where it was; only the scroll bar learns that there is more.
        updateScrollRange();
    } else {
        m_chart->update();
    }
}

void TrendWnd::updateScrollRange() {
    if (m_recorder.size() == 0) {
        m_scroll->setRange(0, 0);
        return;
    }
    const auto oldest = static_cast<int>(m_recorder.at(0).at / 1000);
    const auto latest = static_cast<int>(m_recorder.latest().at / 1000);
    const QSignalBlocker quiet(m_scroll);
    // From the oldest sample at the right edge to the newest: all the ring holds can be seen.
    m_scroll->setRange(oldest, latest);
    m_scroll->setPageStep(static_cast<int>(windowMs() / 1000));
    m_scroll->setSingleStep(std::max(1, static_cast<int>(windowMs() / 60000)));
    m_scroll->setValue(static_cast<int>(m_frozenEnd / 1000));
}

void TrendWnd::pauseToggled(bool isPaused) {
    m_pause->setText(RecorderText(isPaused ? kTextResume : kTextPause));
    m_scroll->setEnabled(isPaused);
    if (isPaused) {
        m_frozenEnd = m_recorder.size() == 0 ? 0 : m_recorder.latest().at;
        updateScrollRange();
    }
    m_chart->update();
}

TrendChart::TrendChart(TrendWnd& owner, Recorder& recorder, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_recorder(recorder) {
    setMinimumSize(dluX(200), dluY(120));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChart::paintEvent(QPaintEvent*) {
    ++m_paints;
    m_seriesDrawn = 0;
    m_samplesShown = 0;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int textH = metrics.height();
    const bool showCurrent = m_owner.currentBox()->isChecked();
    const bool showTap = m_owner.tapBox()->isChecked();
    const bool showVoltage = m_owner.voltageBox()->isChecked();
    const bool showBusbar = m_owner.busbarBox()->isChecked();

    const int left = metrics.horizontalAdvance(QStringLiteral("000.0")) + 6;
    const int right = showTap ? metrics.horizontalAdvance(QStringLiteral("-00")) + 8 : 6;
    const int bottom = textH + 4;
    const QRect plot(left, textH / 2, width() - left - right, height() - textH / 2 - bottom);
    if (plot.width() < 10 || plot.height() < 20) {
        return;
    }
    const QRect upper =
        showCurrent ? QRect(plot.left(), plot.top(), plot.width(), plot.height() * 2 / 3 - 4)
                    : plot;
    const QRect lower(plot.left(), upper.bottom() + 8, plot.width(),
                      plot.bottom() - upper.bottom() - 8);

    const long long window = m_owner.windowMs();
    // Until a whole window has run, the chart fills from the left rather than showing time
    // before the start.
    const long long end = std::max(m_owner.viewEnd(), window);
    const long long start = end - window;
    const std::size_t first = firstAtOrAfter(m_recorder, start);
    const std::size_t last = firstAtOrAfter(m_recorder, end + 1); // one past
    m_samplesShown = last > first ? last - first : 0;
    // The bands move only with a new setting, so about two samples per pixel column outline them.
    const std::size_t stride =
        std::max<std::size_t>(1, m_samplesShown / static_cast<std::size_t>(plot.width() * 2));
    const double nominal = Globals().nominalVoltage();

    // The samples in view, looked up once.
    std::vector<const TickSample*> shown;
    shown.reserve(m_samplesShown);
    for (std::size_t i = first; i < last; ++i) {
        shown.push_back(&m_recorder.at(i));
    }

    std::vector<int> units;
    for (int k = 0; k < 10; ++k) {
        if (m_owner.unitChosen(k)) {
            units.push_back(k);
        }
    }

    const auto xAt = [&](long long t) {
        return plot.left() +
               static_cast<double>(t - start) / static_cast<double>(window) * plot.width();
    };
    const auto yIn = [](const QRect& r, const Range& range, double v) {
        return r.bottom() - (v - range.lo) / (range.hi - range.lo) * r.height();
    };

    // The lines, in drawing order: the busbar, then per unit its voltage, tap and current.
    Range volts;
    Range taps;
    Range amps;
    std::vector<Trace> traces;
    const bool drawBusbar = showBusbar && nominal > 0;
    if (drawBusbar) {
        traces.emplace_back(Trace::Pane::Upper, &volts, QPen(Qt::black, 2));
    }
    for (int k : units) {
        const QColor colour = UnitColour(k);
        if (showVoltage) {
            traces.emplace_back(Trace::Pane::Upper, &volts, QPen(colour, 1));
        }
        if (showTap) {
            traces.emplace_back(Trace::Pane::Upper, &taps, QPen(colour, 1, Qt::DashLine), true);
        }
        if (showCurrent) {
            traces.emplace_back(Trace::Pane::Lower, &amps, QPen(colour, 1));
        }
    }
    // One walk over the samples gathers the scales and every line: a sample is some hundred
    // bytes, and a full ring walked once per line would cost more than the drawing.
    for (const TickSample* sample : shown) {
        const TickSample& s = *sample;
        const int column = static_cast<int>(xAt(s.at));
        Trace* trace = traces.data();
        if (drawBusbar) {
            const double v = s.busbar / nominal * 100.0;
            volts.add(v);
            (trace++)->add(column, v);
        }
        for (int k : units) {
            const UnitSample& u = s.unit[static_cast<std::size_t>(k)];
            const bool present = u.present != 0;
            if (showVoltage) {
                if (present) {
                    volts.add(u.voltage);
                    volts.add(u.setpoint * (1.0 + u.band / 100.0));
                    volts.add(u.setpoint * (1.0 - u.band / 100.0));
                    trace->add(column, u.voltage);
                }
                ++trace;
            }
            if (showTap) {
                if (present) {
                    taps.add(u.tap);
                    trace->add(column, u.tap);
                }
                ++trace;
            }
            if (showCurrent) {
                if (present) {
                    amps.add(u.current);
                    trace->add(column, u.current);
                }
                ++trace;
            }
        }
    }
    volts.settle(0.5, 2.0, 95.0, 105.0);
    taps.settle(1.0, 4.0, -1.0, 3.0);
    amps.add(0.0);
    amps.settle(0.0, 0.1, 0.0, 1.0);
    amps.hi *= 1.1;
    m_volts = {volts.lo, volts.hi};
    m_taps = {taps.lo, taps.hi};
    m_amps = {amps.lo, amps.hi};

    // Grid and scales.
    p.setPen(QColor(220, 220, 220));
    const long long step = gridStepMs(window);
    for (long long t = (start / step + 1) * step; t <= end; t += step) {
        const double x = xAt(t);
        p.setPen(QColor(220, 220, 220));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        const QString label = SimulatedTime(t, false);
        const int w = metrics.horizontalAdvance(label);
        p.drawText(QPointF(x - w / 2.0, plot.bottom() + textH), label);
    }
    const auto scale = [&](const QRect& r, const Range& range, bool atRight, int decimals) {
        if (decimals < 0) { // as many as the scale's steps need
            const double stepSize = (range.hi - range.lo) / 4.0;
            decimals = stepSize >= 5 ? 0 : stepSize >= 0.5 ? 1 : stepSize >= 0.05 ? 2 : 3;
        }
        for (int i = 0; i <= 4; ++i) {
            const double v = range.lo + (range.hi - range.lo) * i / 4.0;
            const double y = yIn(r, range, v);
            if (!atRight) {
                p.setPen(QColor(220, 220, 220));
                p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
            }
            p.setPen(Qt::black);
            const QString text = QString::number(v, 'f', decimals);
            const double x =
                atRight ? r.right() + 4 : r.left() - 3 - metrics.horizontalAdvance(text);
            p.drawText(QPointF(x, y + metrics.ascent() / 2.0 - 1), text);
        }
    };
    scale(upper, volts, false, -1);
    if (showCurrent) {
        scale(lower, amps, false, -1);
    }
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawRect(upper);
    if (showCurrent) {
        p.drawRect(lower);
    }

    if (m_samplesShown == 0) {
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.save();
    p.setClipRect(plot);

    // The bands first, under every line.
    if (showVoltage) {
        for (int k : units) {
            QPolygonF band;
            std::vector<QPointF> below;
            for (std::size_t i = first; i < last; i += stride) {
                const TickSample& s = m_recorder.at(i);
                const UnitSample& u = s.unit[static_cast<std::size_t>(k)];
                if (u.present == 0) {
                    continue;
                }
                const double x = xAt(s.at);
                band << QPointF(x, yIn(upper, volts, u.setpoint * (1.0 + u.band / 100.0)));
                below.emplace_back(x, yIn(upper, volts, u.setpoint * (1.0 - u.band / 100.0)));
            }
            for (auto it = below.rbegin(); it != below.rend(); ++it) {
                band << *it;
            }
            QColor fill = UnitColour(k);
            fill.setAlpha(28);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPolygon(band);
        }
    }
    p.setBrush(Qt::NoBrush);

    for (Trace& trace : traces) {
        trace.flush();
        if (trace.points.isEmpty()) {
            continue;
        }
        const QRect& r = trace.pane == Trace::Pane::Upper ? upper : lower;
        const double scaleY = r.height() / (trace.range->hi - trace.range->lo);
        for (QPointF& point : trace.points) {
            point.setY(r.bottom() - (point.y() - trace.range->lo) * scaleY);
        }
        p.setPen(trace.pen);
        p.drawPolyline(trace.points);
        ++m_seriesDrawn;
    }
    p.restore();
    if (showTap) {
        scale(upper, taps, true, 0);
    }
    // What the scales mean, in their corners.
    p.setPen(Qt::black);
    p.drawText(QPointF(upper.left() + 3, upper.top() + metrics.ascent() + 1),
               QStringLiteral("%1 [%]").arg(RecorderText(kTextVoltage)));
    if (showTap) {
        const QString tapText = RecorderText(kTextTap);
        p.drawText(QPointF(upper.right() - 3 - metrics.horizontalAdvance(tapText),
                           upper.top() + metrics.ascent() + 1),
                   tapText);
    }
    if (showCurrent) {
        p.drawText(QPointF(lower.left() + 3, lower.top() + metrics.ascent() + 1),
                   QStringLiteral("%1 [A]").arg(RecorderText(kTextCurrent)));
    }
}

} // namespace kelvra
