// SPDX-License-Identifier: MIT
#include "kelvra/shell/trendwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/csv_rows.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/desktop_settings.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/paced_repaint_view.h"
#include "kelvra/shell/recorderview_common_view.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace kelvra {

namespace {

// Text ids of group 14.
enum : int {
    kTextTrendTitle = 8003,
    kTextBusbarTrace = 8005,
    kTextVoltage = 8006,
    kTextTap = 8007,
    kTextCurrent = 8008,
    kTextWindow = 8009,
    kTextMinutes = 8012,
    kTextLookBack = 8042,
};

// Text ids of group 21.
enum : int {
    kTextHold = 8000,
    kTextRelease = 8001,
    kTextLoadVoltage = 8002,
    kTextLoadCurrent = 8003,
    kTextCurrentAxis = 8004,
    kTextVoltageScale = 8005,
    kTextTapScale = 8006,
    kTextAutomatic = 8007,
    kTextVoltageSpan = 8008,
    kTextTapSpan = 8009,
    kTextExportSvg = 8010,
    kTextPictureTitle = 8012,
    kTextPictureTime = 8013,
    kTextTimeAxis = 8014,
    kTextBandLabel = 8015,
};

QString trendText(int id) {
    return QString::fromUtf8(GetString(static_cast<std::uint32_t>(id), 21));
}

// Puts the arguments into the "%s" (and the "%d") of a text of the tables, in order.
QString filled(QString text, const QStringList& arguments) {
    for (const QString& argument : arguments) {
        qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0) {
            at = text.indexOf(QStringLiteral("%d"));
        }
        if (at < 0) {
            break;
        }
        text.replace(at, 2, argument);
    }
    return text;
}

// A setting as it is written on a regulator's panel: no trailing zeros.
QString settingText(double value) {
    return QString::number(value, 'g', 6);
}

// What each line of the chart looks like; the units' lines take the unit's colour, and the
// check boxes and the exported legend show the same pens.
enum class Signal { Busbar, LoadVoltage, Voltage, Tap, Current, LoadCurrent };

QPen signalPen(Signal signal, const QColor& unitColour) {
    switch (signal) {
    case Signal::Busbar:
        return QPen(Qt::black, 2);
    case Signal::LoadVoltage:
    case Signal::LoadCurrent:
        return QPen(Qt::black, 2, Qt::DotLine);
    case Signal::Voltage:
    case Signal::Current:
        return QPen(unitColour, 1);
    case Signal::Tap:
        return QPen(unitColour, 1, Qt::DashLine);
    }
    return QPen(unitColour, 1);
}

QIcon signalIcon(Signal signal, int height) {
    QPixmap pixmap(height * 2, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(signalPen(signal, QColor(64, 64, 64)));
    p.drawLine(QPointF(1, height / 2.0), QPointF(height * 2 - 1, height / 2.0));
    return QIcon(pixmap);
}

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
};

// One line of the chart, gathered in value space while the samples are walked. Each pixel
// column gets the first, lowest, highest and last value of its samples, so that a dip of a
// single tick stays visible however long the window, and the line never has more than four
// points per column.
struct Trace {
    enum class Pane { Upper, Lower };
    Trace(Pane in, const AxisTicks* scale, QPen drawnWith, bool stepped = false)
        : pane(in), axis(scale), pen(std::move(drawnWith)), steps(stepped) {}

    Pane pane;
    const AxisTicks* axis;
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
    : RecorderWindow(simulation, kHelpTopic, parent), m_recorder(recorder) {
    setFont(LayoutFont());
    // The choices sit in a column that scrolls when the window is short: units appearing or a
    // larger zoom never make the window grow over its neighbours.
    auto* column = new QWidget;
    auto* controls = new QVBoxLayout(column);
    controls->setContentsMargins(0, 0, dluX(2), 0);
    controls->setSpacing(dluY(2));
    auto* unitGrid = new QGridLayout;
    unitGrid->setSpacing(dluY(2));
    for (int k = 0; k < 10; ++k) {
        auto* box = new QCheckBox(UnitLetter(k), column);
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, UnitColour(k));
        box->setPalette(palette);
        box->setChecked(true);
        unitGrid->addWidget(box, k % 5, k / 5);
        m_units[static_cast<std::size_t>(k)] = box;
    }
    controls->addLayout(unitGrid);
    m_busbar = new QCheckBox(column);
    m_loadVoltage = new QCheckBox(column);
    m_voltage = new QCheckBox(column);
    m_tap = new QCheckBox(column);
    m_current = new QCheckBox(column);
    m_loadCurrent = new QCheckBox(column);
    m_busbar->setChecked(true);
    m_voltage->setChecked(true);
    m_tap->setChecked(true);
    controls->addSpacing(dluY(4));
    const int iconHeight = QFontMetrics(font()).ascent();
    const std::pair<QCheckBox*, Signal> signalBoxes[] = {
        {m_busbar, Signal::Busbar},   {m_loadVoltage, Signal::LoadVoltage},
        {m_voltage, Signal::Voltage}, {m_tap, Signal::Tap},
        {m_current, Signal::Current}, {m_loadCurrent, Signal::LoadCurrent}};
    for (const auto& [box, signal] : signalBoxes) {
        box->setIcon(signalIcon(signal, iconHeight));
        box->setIconSize(QSize(iconHeight * 2, iconHeight));
        controls->addWidget(box);
    }
    controls->addSpacing(dluY(4));
    const auto labelled = [&](const char* name, QComboBox*& choice) {
        auto* label = new QLabel(column);
        label->setObjectName(QString::fromLatin1(name));
        choice = new QComboBox(column);
        label->setBuddy(choice);
        controls->addWidget(label);
        controls->addWidget(choice);
    };
    labelled("windowLabel", m_window);
    labelled("voltageScaleLabel", m_voltageScale);
    labelled("tapScaleLabel", m_tapScale);
    controls->addStretch(1);
    auto* scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("choices"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(column);

    m_pause = new QPushButton(this);
    m_pause->setCheckable(true);
    m_csv = new QPushButton(this);
    m_png = new QPushButton(this);
    m_svg = new QPushButton(this);
    QPushButton* help = createHelpButton();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addStretch(1);
    for (QPushButton* button : {m_csv, m_png, m_svg, help}) {
        buttons->addWidget(button);
    }

    m_chart = new TrendChart(*this, recorder, this);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setEnabled(false);
    m_scroll->setObjectName(QStringLiteral("lookBack"));
    auto* right = new QVBoxLayout;
    right->addWidget(m_chart, 1);
    right->addWidget(m_scroll);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(dluX(4), dluY(4), dluX(4), dluY(4));
    layout->addWidget(scrollArea);
    layout->addLayout(right, 1);

    relabel();
    m_window->setCurrentIndex(1);
    scrollArea->setMinimumWidth(column->sizeHint().width() +
                                scrollArea->verticalScrollBar()->sizeHint().width());

    const auto repaint = [this] { m_chart->update(); };
    for (QCheckBox* box : m_units) {
        connect(box, &QCheckBox::toggled, this, repaint);
    }
    for (const auto& [box, signal] : signalBoxes) {
        connect(box, &QCheckBox::toggled, this, repaint);
    }
    connect(m_window, &QComboBox::currentIndexChanged, this, [this] {
        updateScrollRange();
        m_chart->update();
    });
    // A scale chosen holds for the next lesson too: it goes into the settings at once, and
    // KELVRA.INI keeps it when the desktop closes.
    connect(m_voltageScale, &QComboBox::activated, this, [this] {
        Desktop().SetVar(kVarTrendVoltageSpan, voltageSpan());
        m_chart->update();
    });
    connect(m_tapScale, &QComboBox::activated, this, [this] {
        Desktop().SetVar(kVarTrendTapSpan, tapSpan());
        m_chart->update();
    });
    connect(m_pause, &QPushButton::toggled, this, &TrendWnd::pauseToggled);
    connectExport(m_csv, ExportKind::Csv, QStringLiteral("trend.csv"),
                  [this](const QString& path) { return exportCsv(path); });
    connectExport(m_png, ExportKind::Png, QStringLiteral("trend.png"),
                  [this](const QString& path) { return exportPng(path); });
    connectExport(m_svg, ExportKind::Svg, QStringLiteral("trend.svg"),
                  [this](const QString& path) { return exportSvg(path); });
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int seconds) {
        if (paused()) {
            m_frozenEnd = static_cast<long long>(seconds) * 1000;
            m_chart->update();
        }
    });
    m_pacer = new PacedRepaint(
        kPaceMs, [this] { tick(); }, this);
    observeInstants([this](EventKernel::Ms, bool tickRan) {
        if (tickRan) {
            m_pacer->changed();
        }
    });
    tick();
    resize(dluX(360), dluY(200));
}

TrendWnd::~TrendWnd() = default;

bool TrendWnd::exportCsv(const QString& path) {
    return ExportBytes(this, path, RecordedCsv(m_recorder));
}

bool TrendWnd::exportPng(const QString& path) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        paintPicture(p, QRectF(0, 0, kPictureWidth, kPictureHeight));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ExportBytes(this, path, std::string_view(bytes.constData(), bytes.size()));
}

bool TrendWnd::exportSvg(const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(kPictureWidth, kPictureHeight));
    svg.setViewBox(QRect(0, 0, kPictureWidth, kPictureHeight));
    svg.setResolution(96);
    svg.setTitle(pictureTitle());
    {
        QPainter p(&svg);
        paintPicture(p, QRectF(0, 0, kPictureWidth, kPictureHeight));
    }
    return ExportBytes(this, path, std::string_view(bytes.constData(), bytes.size()));
}

QString TrendWnd::pictureTitle() const {
    QStringList letters;
    for (int k = 0; k < 10; ++k) {
        if (unitChosen(k)) {
            letters << UnitLetter(k);
        }
    }
    return filled(trendText(kTextPictureTitle),
                  {letters.isEmpty() ? QStringLiteral("-") : letters.join(QStringLiteral(", "))});
}

void TrendWnd::paintPicture(QPainter& p, const QRectF& area) {
    m_pictureTexts.clear();
    p.fillRect(area, Qt::white);
    // Sizes in pixels, not points: the picture reads the same whatever the screen's zoom and
    // whatever resolution the file format assumes.
    QFont text = LayoutFont();
    text.setPixelSize(14);
    QFont heading = text;
    heading.setPixelSize(18);
    heading.setBold(true);
    const double margin = 16;
    double y = area.top() + margin;
    const auto line = [&](const QString& s, const QFont& f) {
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetricsF metrics(f, p.device());
        p.drawText(QPointF(area.left() + margin, y + metrics.ascent()), s);
        y += metrics.height() + 2;
        m_pictureTexts << s;
    };
    line(pictureTitle(), heading);
    // The time the samples in the chart cover, which is less than the window early in a run.
    long long end = std::max(viewEnd(), windowMs());
    long long begin = end - windowMs();
    const std::size_t first = firstAtOrAfter(m_recorder, begin);
    const std::size_t last = firstAtOrAfter(m_recorder, end + 1);
    if (last > first) {
        begin = m_recorder.at(first).at;
        end = m_recorder.at(last - 1).at;
    }
    line(filled(trendText(kTextPictureTime),
                {SimulatedTime(begin, false), SimulatedTime(end, false)}),
         text);
    if (!m_lessonTitle.isEmpty()) {
        line(m_lessonTitle, text);
    }

    // The legend: each unit's colour, then each line shown and how it is drawn.
    struct Entry {
        QString name;
        QPen pen;
        bool swatch;
    };
    std::vector<Entry> legend;
    for (int k = 0; k < 10; ++k) {
        if (unitChosen(k)) {
            legend.push_back({QStringLiteral("%1 %2").arg(RecorderText(8014), UnitLetter(k)),
                              QPen(UnitColour(k)), true});
        }
    }
    const QColor neutral(64, 64, 64);
    const std::pair<QCheckBox*, std::pair<Signal, QString>> shown[] = {
        {m_busbar, {Signal::Busbar, RecorderText(kTextBusbarTrace)}},
        {m_loadVoltage, {Signal::LoadVoltage, trendText(kTextLoadVoltage)}},
        {m_voltage, {Signal::Voltage, RecorderText(kTextVoltage)}},
        {m_tap, {Signal::Tap, RecorderText(kTextTap)}},
        {m_current, {Signal::Current, RecorderText(kTextCurrent)}},
        {m_loadCurrent, {Signal::LoadCurrent, trendText(kTextLoadCurrent)}},
    };
    for (const auto& [box, what] : shown) {
        if (box->isChecked()) {
            legend.push_back({what.second, signalPen(what.first, neutral), false});
            if (what.first == Signal::Voltage) {
                legend.push_back({InsightText(8007), QPen(QColor(0, 0, 0, 40), 8), false});
            }
        }
    }
    p.setFont(text);
    const QFontMetricsF metrics(text, p.device());
    const double sample = 32;
    const double rowHeight = metrics.height() + 6;
    // Rows from the left, wrapped at the right margin; measured first to know the height.
    std::vector<std::pair<QPointF, const Entry*>> placed;
    double x = area.left() + margin;
    double row = 0;
    for (const Entry& entry : legend) {
        const double width = sample + 6 + metrics.horizontalAdvance(entry.name) + 18;
        if (x + width > area.right() - margin && x > area.left() + margin) {
            x = area.left() + margin;
            row += 1;
        }
        placed.emplace_back(QPointF(x, row), &entry);
        x += width;
    }
    const double legendHeight = legend.empty() ? 0 : (row + 1) * rowHeight;
    const double legendTop = area.bottom() - margin - legendHeight;
    for (const auto& [at, entry] : placed) {
        const double top = legendTop + at.y() * rowHeight;
        const double mid = top + rowHeight / 2;
        if (entry->swatch) {
            p.fillRect(QRectF(at.x(), mid - 5, sample, 10), entry->pen.color());
        } else {
            p.setPen(entry->pen);
            p.drawLine(QPointF(at.x(), mid), QPointF(at.x() + sample, mid));
        }
        p.setPen(Qt::black);
        p.drawText(QPointF(at.x() + sample + 6, mid + metrics.ascent() / 2 - 1), entry->name);
        m_pictureTexts << entry->name;
    }

    p.setFont(text);
    m_chart->paintChart(
        p, QRectF(area.left() + margin / 2, y + 6, area.width() - margin, legendTop - 8 - (y + 6)));
}

void TrendWnd::showOnly(int unit) {
    for (int k = 0; k < 10; ++k) {
        m_units[static_cast<std::size_t>(k)]->setChecked(k == unit);
    }
    m_voltage->setChecked(true);
}

void TrendWnd::fillScaleChoices() {
    // Rebuilt in the language of the day; the spans chosen come from the settings.
    m_voltageScale->clear();
    for (int span : kTrendVoltageSpans) {
        m_voltageScale->addItem(span == 0
                                    ? trendText(kTextAutomatic)
                                    : filled(trendText(kTextVoltageSpan), {QString::number(span)}),
                                span);
    }
    m_tapScale->clear();
    for (int span : kTrendTapSpans) {
        m_tapScale->addItem(span == 0 ? trendText(kTextAutomatic)
                                      : filled(trendText(kTextTapSpan), {QString::number(span)}),
                            span);
    }
    m_voltageScale->setCurrentIndex(
        std::max(0, m_voltageScale->findData(Desktop().trendVoltageSpan())));
    m_tapScale->setCurrentIndex(std::max(0, m_tapScale->findData(Desktop().trendTapSpan())));
}

void TrendWnd::relabel() {
    setWindowTitle(RecorderText(kTextTrendTitle));
    m_busbar->setText(RecorderText(kTextBusbarTrace));
    m_loadVoltage->setText(trendText(kTextLoadVoltage));
    m_voltage->setText(RecorderText(kTextVoltage));
    m_tap->setText(RecorderText(kTextTap));
    m_current->setText(RecorderText(kTextCurrent));
    m_loadCurrent->setText(trendText(kTextLoadCurrent));
    findChild<QLabel*>(QStringLiteral("windowLabel"))->setText(RecorderText(kTextWindow));
    findChild<QLabel*>(QStringLiteral("voltageScaleLabel"))->setText(trendText(kTextVoltageScale));
    findChild<QLabel*>(QStringLiteral("tapScaleLabel"))->setText(trendText(kTextTapScale));
    const int chosen = m_window->currentIndex();
    m_window->clear();
    for (int minutes : kWindowMinutes) {
        m_window->addItem(
            QString::asprintf(RecorderText(kTextMinutes).toUtf8().constData(), minutes));
    }
    m_window->setCurrentIndex(chosen < 0 ? 1 : chosen);
    fillScaleChoices();
    m_pause->setText(trendText(paused() ? kTextRelease : kTextHold));
    m_scroll->setToolTip(RecorderText(kTextLookBack));
    m_csv->setText(InsightText(8033));
    m_png->setText(InsightText(8034));
    m_svg->setText(trendText(kTextExportSvg));
    relabelHelp();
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

int TrendWnd::voltageSpan() const {
    return std::max(0, m_voltageScale->currentData().toInt());
}

int TrendWnd::tapSpan() const {
    return std::max(0, m_tapScale->currentData().toInt());
}

void TrendWnd::tick() {
    const int units = simulation().mainWindow().unitCount();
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
    m_pause->setText(trendText(isPaused ? kTextRelease : kTextHold));
    m_scroll->setEnabled(isPaused);
    if (isPaused) {
        m_frozenEnd = m_recorder.size() == 0 ? 0 : m_recorder.latest().at;
        updateScrollRange();
    }
    m_chart->update();
}

TrendChart::TrendChart(TrendWnd& owner, Recorder& recorder, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_recorder(recorder) {
    setMinimumSize(dluX(200), dluY(100));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChart::paintEvent(QPaintEvent*) {
    ++m_paints;
    QPainter p(this);
    p.setFont(font());
    if (m_laidOutFont != font()) {
        m_laidOutFont = font();
        m_laidOut.clear();
        m_widths.clear();
    }
    m_laidOutBefore.swap(m_laidOut);
    m_laidOut.clear();
    m_widthsBefore.swap(m_widths);
    m_widths.clear();
    m_onScreen = true;
    paintChart(p, QRectF(rect()));
    m_onScreen = false;
    m_laidOutBefore.clear();
    m_widthsBefore.clear();
}

double TrendChart::advance(const QFontMetricsF& metrics, const QString& text) {
    if (!m_onScreen) {
        return metrics.horizontalAdvance(text);
    }
    if (const auto it = m_widths.constFind(text); it != m_widths.constEnd()) {
        return *it;
    }
    const auto before = m_widthsBefore.constFind(text);
    const double width =
        before != m_widthsBefore.constEnd() ? *before : metrics.horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

const QStaticText& TrendChart::laidOut(const QString& text, const QFont& font) {
    if (const auto it = m_laidOut.constFind(text); it != m_laidOut.constEnd()) {
        return *it;
    }
    QStaticText laid = m_laidOutBefore.take(text);
    if (laid.text().isEmpty()) {
        laid.setText(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
    }
    return *m_laidOut.insert(text, laid);
}

// What one paint of the chart works with, from its first step to its last: the painter and
// its font, what is shown, the samples in the window and where the panes stand.
struct TrendChart::Pass {
    Pass(QPainter& painter, const QRectF& into)
        : p(painter), area(into), metrics(painter.font(), painter.device()),
          textH(metrics.height()) {}

    QPainter& p;
    QRectF area;
    QFontMetricsF metrics;
    double textH;
    bool showVoltage = false;
    bool showTap = false;
    bool showCurrent = false;
    bool showLoadCurrent = false;
    bool showLower = false;
    double nominal = 0.0;
    bool showBusbar = false;
    bool showLoadVoltage = false;
    long long window = 0;
    long long start = 0;
    long long end = 0;
    std::size_t first = 0;
    std::size_t last = 0; // one past
    std::vector<const TickSample*> shown;
    std::vector<int> units;
    double setpoint = 100.0;
    double upperH = 0.0;
    double lowerH = 0.0;
    double paneGap = 0.0;
    QRectF upper;
    QRectF lower;
    QRectF plot;
    // The ranges of what is shown, and its lines, gathered in value space.
    Range volts;
    Range taps;
    Range amps;
    std::vector<Trace> traces;

    double xAt(long long t) const {
        return plot.left() +
               static_cast<double>(t - start) / static_cast<double>(window) * plot.width();
    }
    static double yIn(const QRectF& r, const AxisTicks& axis, double v) {
        return r.bottom() - (v - axis.lo) / (axis.hi - axis.lo) * r.height();
    }
    static QString tickText(const AxisTicks& axis, double v) {
        return QString::number(v, 'f', axis.decimals).replace(QLatin1Char('-'), QChar(0x2212));
    }
};

namespace {
const QColor kGridColour(220, 220, 220);
} // namespace

void TrendChart::paintChart(QPainter& p, const QRectF& area) {
    m_seriesDrawn = 0;
    m_samplesShown = 0;
    m_labels.clear();
    p.fillRect(area, Qt::white);
    Pass pass(p, area);
    gatherShown(pass);
    if (!layOutPanes(pass)) {
        return;
    }
    drawAxes(pass);
    drawAxisTitles(pass);
    if (m_samplesShown == 0) {
        return;
    }
    gatherTraces(pass);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.save();
    p.setClipRect(pass.plot);
    drawBands(pass);
    drawTraces(pass);
    p.restore();
    labelBands(pass);
}

void TrendChart::label(Pass& pass, const QString& text, double x, double baseline) {
    if (m_onScreen && !text.isEmpty()) {
        pass.p.drawStaticText(QPointF(x, baseline - pass.metrics.ascent()),
                              laidOut(text, pass.p.font()));
    } else {
        pass.p.drawText(QPointF(x, baseline), text);
    }
    m_labels.push_back({text, QRectF(x, baseline - pass.metrics.ascent(),
                                     advance(pass.metrics, text), pass.metrics.height())});
}

void TrendChart::gatherShown(Pass& pass) {
    pass.showVoltage = m_owner.voltageBox()->isChecked();
    pass.showTap = m_owner.tapBox()->isChecked();
    pass.showCurrent = m_owner.currentBox()->isChecked();
    pass.showLoadCurrent = m_owner.loadCurrentBox()->isChecked();
    pass.showLower = pass.showCurrent || pass.showLoadCurrent;
    pass.nominal = Globals().nominalVoltage();
    pass.showBusbar = m_owner.busbarBox()->isChecked() && pass.nominal > 0;
    pass.showLoadVoltage = m_owner.loadVoltageBox()->isChecked() && pass.nominal > 0;

    pass.window = m_owner.windowMs();
    // Until a whole window has run, the chart fills from the left rather than showing time
    // before the start.
    pass.end = std::max(m_owner.viewEnd(), pass.window);
    pass.start = pass.end - pass.window;
    m_start = pass.start;
    m_end = pass.end;
    pass.first = firstAtOrAfter(m_recorder, pass.start);
    pass.last = firstAtOrAfter(m_recorder, pass.end + 1); // one past
    m_samplesShown = pass.last > pass.first ? pass.last - pass.first : 0;

    pass.shown.reserve(m_samplesShown);
    for (std::size_t i = pass.first; i < pass.last; ++i) {
        pass.shown.push_back(&m_recorder.at(i));
    }
    for (int k = 0; k < 10; ++k) {
        if (m_owner.unitChosen(k)) {
            pass.units.push_back(k);
        }
    }
}

void TrendChart::findRanges(Pass& pass) const {
    // The ranges of what is shown, and the setpoint the voltage axis counts from: that of the
    // first unit shown, as it is at the right edge.
    Range& volts = pass.volts;
    Range& taps = pass.taps;
    Range& amps = pass.amps;
    bool setpointFound = false;
    for (auto it = pass.shown.rbegin(); it != pass.shown.rend() && !setpointFound; ++it) {
        for (int k : pass.units) {
            const UnitSample& u = (*it)->unit[static_cast<std::size_t>(k)];
            if (u.present != 0) {
                pass.setpoint = u.setpoint;
                setpointFound = true;
                break;
            }
        }
    }
    for (const TickSample* sample : pass.shown) {
        const TickSample& s = *sample;
        if (pass.showBusbar) {
            volts.add(s.busbar / pass.nominal * 100.0);
        }
        if (pass.showLoadVoltage) {
            volts.add(s.load / pass.nominal * 100.0);
        }
        if (pass.showLoadCurrent) {
            amps.add(s.lineCurrent);
        }
        for (int k : pass.units) {
            const UnitSample& u = s.unit[static_cast<std::size_t>(k)];
            if (u.present == 0) {
                continue;
            }
            if (pass.showVoltage) {
                volts.add(u.voltage);
                volts.add(u.setpoint * (1.0 + u.band / 100.0));
                volts.add(u.setpoint * (1.0 - u.band / 100.0));
            }
            if (pass.showTap) {
                taps.add(u.tap);
            }
            if (pass.showCurrent) {
                amps.add(u.primaryCurrent);
            }
        }
    }
}

bool TrendChart::layOutPanes(Pass& pass) {
    findRanges(pass);
    // Rows from the top: the axes' titles, the voltage pane, the current's title and pane, the
    // times and the time axis's title. Labels sit centred on their ticks, so half a line of
    // room at each end of a pane keeps the labels of two panes apart.
    const double textH = pass.textH;
    const double titleRow = textH + 4;
    const double timeRows = 2 * textH + 6;
    pass.paneGap = pass.showLower ? textH * 2 : 0;
    const double panes = pass.area.height() - titleRow - timeRows - pass.paneGap;
    if (panes < 2 * textH || pass.area.width() < 10 * textH) {
        return false;
    }
    pass.upperH = pass.showLower ? std::floor(panes * 2 / 3) : panes;
    pass.lowerH = pass.showLower ? panes - pass.upperH : 0;
    fitScales(pass);

    double labelsLeft = 0;
    for (double v : m_volts.values) {
        labelsLeft = std::max(labelsLeft, advance(pass.metrics, Pass::tickText(m_volts, v)));
    }
    if (pass.showLower) {
        for (double v : m_amps.values) {
            labelsLeft = std::max(labelsLeft, advance(pass.metrics, Pass::tickText(m_amps, v)));
        }
    }
    double labelsRight = 0;
    if (pass.showTap) {
        for (double v : m_taps.values) {
            labelsRight = std::max(labelsRight, advance(pass.metrics, Pass::tickText(m_taps, v)));
        }
    }
    const QRectF& area = pass.area;
    const double left = area.left() + labelsLeft + 8;
    const double right = area.right() - (pass.showTap ? labelsRight + 10 : textH);
    pass.upper = QRectF(left, area.top() + titleRow, right - left, pass.upperH);
    pass.lower = QRectF(left, pass.upper.bottom() + pass.paneGap, right - left, pass.lowerH);
    pass.plot = QRectF(pass.upper.topLeft(),
                       pass.showLower ? pass.lower.bottomRight() : pass.upper.bottomRight());
    return true;
}

void TrendChart::fitScales(const Pass& pass) {
    const Range& volts = pass.volts;
    const Range& taps = pass.taps;
    const Range& amps = pass.amps;
    const double upperH = pass.upperH;
    const double setpoint = pass.setpoint;
    const double gap = pass.textH * 1.4; // between neighbouring labels of one axis
    const int voltageSpan = m_owner.voltageSpan();
    const int tapSpan = m_owner.tapSpan();
    if (voltageSpan > 0) {
        m_volts = VoltageTicks(setpoint - voltageSpan, setpoint + voltageSpan, setpoint, upperH,
                               gap, false);
    } else if (volts.empty()) {
        m_volts = VoltageTicks(setpoint - 1.0, setpoint + 1.0, setpoint, upperH, gap, true);
    } else {
        // A little room, so that a line on a tick is not hidden by the frame.
        m_volts = VoltageTicks(volts.lo - 0.2, volts.hi + 0.2, setpoint, upperH, gap, true);
    }
    if (tapSpan > 0) {
        m_taps = TapTicks(-tapSpan, tapSpan, upperH, gap, false);
    } else {
        m_taps = taps.empty() ? TapTicks(0, 0, upperH, gap, true)
                              : TapTicks(taps.lo, taps.hi, upperH, gap, true);
    }
    m_amps = CurrentTicks(amps.empty() ? 0.0 : amps.hi * 1.05, std::max(pass.lowerH, 1.0), gap);
}

void TrendChart::drawAxes(Pass& pass) {
    QPainter& p = pass.p;
    const QFontMetricsF& metrics = pass.metrics;
    const QRectF& plot = pass.plot;
    // The time axis's grid lines; its times follow the value axes' labels.
    const long long step = gridStepMs(pass.window);
    for (long long t = (pass.start / step + 1) * step; t <= pass.end; t += step) {
        p.setPen(kGridColour);
        p.drawLine(QPointF(pass.xAt(t), plot.top()), QPointF(pass.xAt(t), plot.bottom()));
    }

    // Value axes: grid lines on the left-hand scales, tick marks on the taps' scale.
    const auto valueAxis = [&](const QRectF& r, const AxisTicks& axis, bool atRight) {
        for (double v : axis.values) {
            const double y = Pass::yIn(r, axis, v);
            const QString text = Pass::tickText(axis, v);
            if (atRight) {
                p.setPen(Qt::gray);
                p.drawLine(QPointF(r.right(), y), QPointF(r.right() + 4, y));
                p.setPen(Qt::black);
                label(pass, text, r.right() + 6, y + metrics.ascent() / 2 - 1);
            } else {
                p.setPen(kGridColour);
                p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
                p.setPen(Qt::black);
                label(pass, text, r.left() - 4 - advance(metrics, text),
                      y + metrics.ascent() / 2 - 1);
            }
        }
    };
    valueAxis(pass.upper, m_volts, false);
    if (pass.showLower) {
        valueAxis(pass.lower, m_amps, false);
    }
    if (pass.showTap) {
        valueAxis(pass.upper, m_taps, true);
    }
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawRect(pass.upper);
    if (pass.showLower) {
        p.drawRect(pass.lower);
    }
    // The times under the chart, each where it covers no other label (the lowest tap's, at
    // the right edge), and what they are.
    for (long long t = (pass.start / step + 1) * step; t <= pass.end; t += step) {
        const double x = pass.xAt(t);
        const QString text = SimulatedTime(t, false);
        const double w = advance(metrics, text);
        const QRectF box(x - w / 2, plot.bottom() + 3, w, metrics.height());
        bool free = box.left() >= plot.left() && box.right() <= pass.area.right();
        for (const Label& other : m_labels) {
            free = free && !other.rect.intersects(box);
        }
        if (free) {
            p.setPen(Qt::black);
            label(pass, text, box.left(), box.top() + metrics.ascent());
        }
    }
}

void TrendChart::drawAxisTitles(Pass& pass) {
    QPainter& p = pass.p;
    const QFontMetricsF& metrics = pass.metrics;
    p.setPen(Qt::black);
    const QString timeTitle = trendText(kTextTimeAxis);
    label(pass, timeTitle, pass.plot.center().x() - metrics.horizontalAdvance(timeTitle) / 2,
          pass.plot.bottom() + 3 + pass.textH + 2 + metrics.ascent());

    // What the scales mean, above their panes.
    p.setPen(Qt::black);
    label(pass, QStringLiteral("%1 [%]").arg(RecorderText(kTextVoltage)), pass.upper.left(),
          pass.upper.top() - 4 - metrics.descent());
    if (pass.showTap) {
        const QString tapText = RecorderText(kTextTap);
        label(pass, tapText, pass.upper.right() - metrics.horizontalAdvance(tapText),
              pass.upper.top() - 4 - metrics.descent());
    }
    if (pass.showLower) {
        label(pass, trendText(kTextCurrentAxis), pass.lower.left(),
              pass.lower.top() - 4 - metrics.descent());
    }
}

void TrendChart::gatherTraces(Pass& pass) const {
    // The lines, in drawing order: busbar and load, then per unit its voltage, tap and current,
    // then the load's current.
    std::vector<Trace>& traces = pass.traces;
    if (pass.showBusbar) {
        traces.emplace_back(Trace::Pane::Upper, &m_volts, signalPen(Signal::Busbar, Qt::black));
    }
    if (pass.showLoadVoltage) {
        traces.emplace_back(Trace::Pane::Upper, &m_volts,
                            signalPen(Signal::LoadVoltage, Qt::black));
    }
    for (int k : pass.units) {
        const QColor colour = UnitColour(k);
        if (pass.showVoltage) {
            traces.emplace_back(Trace::Pane::Upper, &m_volts, signalPen(Signal::Voltage, colour));
        }
        if (pass.showTap) {
            traces.emplace_back(Trace::Pane::Upper, &m_taps, signalPen(Signal::Tap, colour), true);
        }
        if (pass.showCurrent) {
            traces.emplace_back(Trace::Pane::Lower, &m_amps, signalPen(Signal::Current, colour));
        }
    }
    if (pass.showLoadCurrent) {
        traces.emplace_back(Trace::Pane::Lower, &m_amps, signalPen(Signal::LoadCurrent, Qt::black));
    }
    // One walk over the samples gathers every line: a sample is some hundred bytes, and a full
    // ring walked once per line would cost more than the drawing.
    for (const TickSample* sample : pass.shown) {
        const TickSample& s = *sample;
        const int column = static_cast<int>(pass.xAt(s.at));
        Trace* trace = traces.data();
        if (pass.showBusbar) {
            (trace++)->add(column, s.busbar / pass.nominal * 100.0);
        }
        if (pass.showLoadVoltage) {
            (trace++)->add(column, s.load / pass.nominal * 100.0);
        }
        for (int k : pass.units) {
            const UnitSample& u = s.unit[static_cast<std::size_t>(k)];
            const bool present = u.present != 0;
            if (pass.showVoltage) {
                if (present) {
                    trace->add(column, u.voltage);
                }
                ++trace;
            }
            if (pass.showTap) {
                if (present) {
                    trace->add(column, u.tap);
                }
                ++trace;
            }
            if (pass.showCurrent) {
                if (present) {
                    trace->add(column, u.primaryCurrent);
                }
                ++trace;
            }
        }
        if (pass.showLoadCurrent) {
            trace->add(column, s.lineCurrent);
        }
    }
}

void TrendChart::drawBands(Pass& pass) {
    if (!pass.showVoltage) {
        return;
    }
    QPainter& p = pass.p;
    // The bands first, under every line. They move only with a new setting, so about two
    // samples per pixel column outline them.
    const std::size_t stride =
        std::max<std::size_t>(1, m_samplesShown / static_cast<std::size_t>(pass.plot.width() * 2));
    for (int k : pass.units) {
        QPolygonF band;
        std::vector<QPointF> below;
        for (std::size_t i = pass.first; i < pass.last; i += stride) {
            const TickSample& s = m_recorder.at(i);
            const UnitSample& u = s.unit[static_cast<std::size_t>(k)];
            if (u.present == 0) {
                continue;
            }
            const double x = pass.xAt(s.at);
            band << QPointF(x, Pass::yIn(pass.upper, m_volts, u.setpoint * (1.0 + u.band / 100.0)));
            below.emplace_back(x,
                               Pass::yIn(pass.upper, m_volts, u.setpoint * (1.0 - u.band / 100.0)));
        }
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
            band << *it;
        }
        // The band's edges run level between changes of its setting: their inner points
        // change nothing of the shape filled, and each strip would walk them all again.
        dropInnerPoints(band);
        QColor fill = UnitColour(k);
        fill.setAlpha(28);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        if (m_onScreen) {
            fillInStrips(p, band);
        } else {
            p.drawPolygon(band);
        }
    }
}

void TrendChart::fillInStrips(QPainter& p, const QPolygonF& shape) {
    // The raster engine hands a translucent fill of more than about a hundred scan lines in
    // slices to Qt's thread pool and waits for them; at every tick's repaint the bands woke its
    // threads some eighty times a second, which cost more than the fills. Clipped to strips of
    // fewer lines, each fill stays on this thread. The strips meet on whole pixel rows, so that
    // every row is filled once, and the pixels are those of one fill of the whole shape.
    const QRect bounds = shape.boundingRect().toAlignedRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += kStripRows) {
        p.save();
        p.setClipRect(QRect(bounds.left(), top, bounds.width(), kStripRows), Qt::IntersectClip);
        p.drawPolygon(shape);
        p.restore();
        ++m_strips;
    }
}

void TrendChart::drawTraces(Pass& pass) {
    QPainter& p = pass.p;
    p.setBrush(Qt::NoBrush);
    const bool wideOnRaster =
        p.paintEngine() != nullptr && p.paintEngine()->type() == QPaintEngine::Raster;
    std::vector<QLineF> segments;
    for (Trace& trace : pass.traces) {
        trace.flush();
        if (trace.points.isEmpty()) {
            continue;
        }
        const QRectF& r = trace.pane == Trace::Pane::Upper ? pass.upper : pass.lower;
        const double scaleY = r.height() / (trace.axis->hi - trace.axis->lo);
        for (QPointF& point : trace.points) {
            point.setY(r.bottom() - (point.y() - trace.axis->lo) * scaleY);
        }
        const bool inSegments = wideOnRaster && trace.pen.widthF() > 1;
        // Single segments start their dots anew each, so a dotted wide line keeps every point.
        if (!inSegments || trace.pen.style() == Qt::SolidLine) {
            dropInnerPoints(trace.points);
        }
        p.setPen(trace.pen);
        if (inSegments) {
            // A wide polyline on the screen is outlined and filled as one shape, which cost
            // most of the desktop's time at x50 (the chart is painted at every frame); its
            // segments are drawn as single lines instead, which the raster engine puts straight
            // into scan lines, the same pixels as the polyline's but at its joins. Pictures
            // exported as SVG keep the one polyline.
            segments.clear();
            for (qsizetype i = 1; i < trace.points.size(); ++i) {
                segments.emplace_back(trace.points[i - 1], trace.points[i]);
            }
            p.drawLines(segments.data(), static_cast<int>(segments.size()));
        } else {
            p.drawPolyline(trace.points);
        }
        ++m_seriesDrawn;
    }
}

void TrendChart::dropInnerPoints(QPolygonF& points) {
    // A point between two others on the same row or column, moving on the same way, adds a
    // segment that only continues the one before it. Exact equality: the points sit on whole
    // pixel columns, and equal values give equal rows.
    if (points.size() < 3) {
        return;
    }
    // A segment of no length at an end draws no end pixel where the line stands still (a tap's
    // line over its last column): it stays.
    const bool startsStill = points[0] == points[1];
    const bool endsStill = points[points.size() - 1] == points[points.size() - 2];
    const auto between = [](double a, double b, double c) {
        return (a <= b && b <= c) || (a >= b && b >= c);
    };
    qsizetype kept = 1;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF& next = points[i];
        if (kept >= 2) {
            const QPointF& a = points[kept - 2];
            const QPointF& b = points[kept - 1];
            const bool sameRow =
                a.y() == b.y() && b.y() == next.y() && between(a.x(), b.x(), next.x());
            const bool sameColumn =
                a.x() == b.x() && b.x() == next.x() && between(a.y(), b.y(), next.y());
            if (sameRow || sameColumn) {
                points[kept - 1] = next;
                continue;
            }
        }
        points[kept++] = next;
    }
    points.resize(kept);
    if (startsStill && (points.size() < 2 || points[0] != points[1])) {
        points.prepend(points.constFirst());
    }
    if (endsStill && points[points.size() - 1] != points[points.size() - 2]) {
        points << points.constLast();
    }
}

void TrendChart::labelBands(Pass& pass) {
    // The bands named at the right edge, one label for the units that share a setting, placed
    // only where it hides no other label.
    if (!pass.showVoltage) {
        return;
    }
    QPainter& p = pass.p;
    const QFontMetricsF& metrics = pass.metrics;
    const QRectF& upper = pass.upper;
    std::map<std::pair<float, float>, QStringList> bands;
    const TickSample& newest = *pass.shown.back();
    for (int k : pass.units) {
        const UnitSample& u = newest.unit[static_cast<std::size_t>(k)];
        if (u.present != 0) {
            bands[{u.setpoint, u.band}] << UnitLetter(k);
        }
    }
    for (const auto& [setting, letters] : bands) {
        const QString text = filled(trendText(kTextBandLabel),
                                    {letters.join(QStringLiteral(", ")), settingText(setting.first),
                                     settingText(setting.second)});
        const double w = metrics.horizontalAdvance(text);
        const double top =
            Pass::yIn(upper, m_volts, setting.first * (1.0 + setting.second / 100.0));
        double baseline = top - 3 - metrics.descent();
        if (baseline - metrics.ascent() < upper.top()) {
            const double bottom =
                Pass::yIn(upper, m_volts, setting.first * (1.0 - setting.second / 100.0));
            baseline = bottom + 3 + metrics.ascent();
        }
        const QRectF box(upper.right() - w - 4, baseline - metrics.ascent(), w, metrics.height());
        bool free = upper.contains(box);
        for (const Label& other : m_labels) {
            free = free && !other.rect.intersects(box);
        }
        if (!free) {
            continue;
        }
        p.fillRect(box.adjusted(-2, 0, 2, 0), QColor(255, 255, 255, 200));
        p.setPen(UnitColour(letters.front().at(0).unicode() - 'A'));
        label(pass, text, box.left(), baseline);
    }
}

} // namespace kelvra
