// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/subscription.h"
#include "kelvra/engine/trend_axes.h"
#include "kelvra/shell/recorderwindow_view.h"

#include <QFont>
#include <QHash>
#include <QPolygonF>
#include <QRectF>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

class QCheckBox;
class QComboBox;
class QFontMetricsF;
class QPainter;
class QPushButton;
class QScrollBar;

namespace kelvra {

class PacedRepaint;
class Recorder;
class Simulation;
class TrendChart;

// A strip chart over simulated time, painted from the recorder's ring: the busbar, the load and
// the chosen units' voltages with their bands, their taps as steps and, below, the currents. It
// repaints when the recorder has taken a new sample, never on a clock of its own, so an idle
// simulation costs it nothing.
class TrendWnd : public RecorderWindow {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> kWindowMinutes{2, 10, 30, 120};
    static constexpr int kHelpTopic = 4001;
    // The exported picture, in px (PNG) or SVG user units: a page's width at a readable size.
    static constexpr int kPictureWidth = 1200;
    static constexpr int kPictureHeight = 800;
    // At most one repaint per pace of wall-clock time while the clock runs fast, the pace of
    // the events and reasoning windows: at x50 the chart moves a few pixels between two
    // frames, and its lines' pixels were the larger part of the desktop's time at 66 ms.
    static constexpr int kPaceMs = 100;

    TrendWnd(Recorder& recorder, Simulation& simulation, QWidget* parent = nullptr);
    ~TrendWnd() override;

    // Sets the texts of the current language again.
    void relabel();

    QCheckBox* unitBox(int unit) { return m_units[static_cast<std::size_t>(unit)]; }
    QCheckBox* busbarBox() { return m_busbar; }
    QCheckBox* loadVoltageBox() { return m_loadVoltage; }
    QCheckBox* voltageBox() { return m_voltage; }
    QCheckBox* tapBox() { return m_tap; }
    QCheckBox* currentBox() { return m_current; }
    QCheckBox* loadCurrentBox() { return m_loadCurrent; }
    QComboBox* windowChoice() { return m_window; }
    // The fixed scales: item 0 is automatic, then the spans of kTrendVoltageSpans and
    // kTrendTapSpans. A choice is kept in the desktop settings.
    QComboBox* voltageScaleChoice() { return m_voltageScale; }
    QComboBox* tapScaleChoice() { return m_tapScale; }
    QPushButton* pauseButton() { return m_pause; }
    QScrollBar* lookBack() { return m_scroll; }
    TrendChart* chart() { return m_chart; }
    PacedRepaint* pacer() { return m_pacer; }
    QPushButton* csvButton() { return m_csv; }
    QPushButton* pngButton() { return m_png; }
    QPushButton* svgButton() { return m_svg; }

    // The whole ring as kelvra-sim's CSV, and the chart as it is drawn now as a picture with a
    // title, the time span shown and a legend, written atomically; false, after a box that says
    // so, when the file could not be written.
    bool exportCsv(const QString& path);
    bool exportPng(const QString& path);
    bool exportSvg(const QString& path);

    // The title of the lesson open, if any: the exported pictures name it.
    void setLessonTitle(const QString& title) { m_lessonTitle = title; }
    const QString& lessonTitle() const { return m_lessonTitle; }
    // The texts the last exported picture carries, top to bottom (title, time, legend), for
    // the curious and the tests.
    const QStringList& pictureTexts() const { return m_pictureTexts; }

    // Shows only this unit (the regulator's panel menu).
    void showOnly(int unit);

    // Whether the chart is held (the Hold chart button): the simulation runs on regardless.
    bool paused() const;
    // The simulated time at the right edge of the chart, ms.
    long long viewEnd() const;
    long long windowMs() const;
    bool unitChosen(int unit) const;
    // The fixed half spans chosen, 0 for automatic.
    int voltageSpan() const;
    int tapSpan() const;

private:
    void tick();
    void pauseToggled(bool paused);
    void updateScrollRange();
    void fillScaleChoices();
    // "Kelvra trend: units A, B", the first line of an exported picture.
    QString pictureTitle() const;
    // Draws the picture to hand out: title, chart and legend.
    void paintPicture(QPainter& p, const QRectF& area);

    Recorder& m_recorder;
    std::array<QCheckBox*, 10> m_units{};
    QCheckBox* m_busbar = nullptr;
    QCheckBox* m_loadVoltage = nullptr;
    QCheckBox* m_voltage = nullptr;
    QCheckBox* m_tap = nullptr;
    QCheckBox* m_current = nullptr;
    QCheckBox* m_loadCurrent = nullptr;
    QComboBox* m_window = nullptr;
    QComboBox* m_voltageScale = nullptr;
    QComboBox* m_tapScale = nullptr;
    QPushButton* m_pause = nullptr;
    QScrollBar* m_scroll = nullptr;
    TrendChart* m_chart = nullptr;
    PacedRepaint* m_pacer = nullptr;
    QPushButton* m_csv = nullptr;
    QPushButton* m_png = nullptr;
    QPushButton* m_svg = nullptr;
    long long m_frozenEnd = 0;
    QString m_lessonTitle;
    QStringList m_pictureTexts;
};

// The chart area itself; what its last paint drew is kept for tests and the curious.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    TrendChart(TrendWnd& owner, Recorder& recorder, QWidget* parent);

    // Draws the chart into area of any paint device (the widget, a picture).
    void paintChart(QPainter& p, const QRectF& area);

    // Lines drawn by the last paint (a voltage, a tap step line or a current each count one).
    int seriesDrawn() const { return m_seriesDrawn; }
    // Samples inside the time window at the last paint, and how many paints there were.
    std::size_t samplesShown() const { return m_samplesShown; }
    int paints() const { return m_paints; }
    // Strips the widget's paints have filled the bands in, all paints together.
    int bandStrips() const { return m_strips; }
    static constexpr int kStripRows = 48;
    // The scales of the last paint: voltage in %, taps, current in primary A.
    struct Scale {
        double lo = 0.0;
        double hi = 0.0;
    };
    Scale voltScale() const { return {m_volts.lo, m_volts.hi}; }
    Scale tapScale() const { return {m_taps.lo, m_taps.hi}; }
    Scale currentScale() const { return {m_amps.lo, m_amps.hi}; }
    const AxisTicks& voltAxis() const { return m_volts; }
    const AxisTicks& tapAxis() const { return m_taps; }
    const AxisTicks& currentAxis() const { return m_amps; }
    // Every text the last paint wrote (tick labels, axis titles, band labels, times) and where.
    struct Label {
        QString text;
        QRectF rect;
    };
    const std::vector<Label>& labels() const { return m_labels; }
    // Leaves out of a line the points that lie between their neighbours on the same row or
    // column: the segments they split draw the same pixels, dashes included, as one segment.
    static void dropInnerPoints(QPolygonF& points);
    // The time span the last paint showed, ms.
    long long shownFrom() const { return m_start; }
    long long shownTo() const { return m_end; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A paint's steps, in their order; each reads what the ones before it found.
    struct Pass;
    void gatherShown(Pass& pass);
    // The ranges of what is shown and the setpoint the voltage axis counts from.
    void findRanges(Pass& pass) const;
    // The ranges, the scales and the panes' places; false where the area is too small.
    bool layOutPanes(Pass& pass);
    void fitScales(const Pass& pass);
    // Grid, value axes with their labels, the panes' frames and the times.
    void drawAxes(Pass& pass);
    void drawAxisTitles(Pass& pass);
    void gatherTraces(Pass& pass) const;
    void drawBands(Pass& pass);
    // Fills a translucent shape on the widget in strips of whole rows, each small enough for
    // the raster engine to fill it on this thread.
    void fillInStrips(QPainter& p, const QPolygonF& shape);
    void drawTraces(Pass& pass);
    // The bands' settings at the right edge, where they hide no other label.
    void labelBands(Pass& pass);
    // Writes a text and keeps where it stands.
    void label(Pass& pass, const QString& text, double x, double baseline);
    // The text laid out for the widget's paints, from the cache when the last paint wrote it.
    const QStaticText& laidOut(const QString& text, const QFont& font);
    // The width of a text, from the widget's cache when the last paint measured it.
    double advance(const QFontMetricsF& metrics, const QString& text);

    TrendWnd& m_owner;
    Recorder& m_recorder;
    int m_seriesDrawn = 0;
    std::size_t m_samplesShown = 0;
    int m_paints = 0;
    int m_strips = 0;
    AxisTicks m_volts;
    AxisTicks m_taps;
    AxisTicks m_amps;
    std::vector<Label> m_labels;
    long long m_start = 0;
    long long m_end = 0;
    // Laying out the same tick labels and titles anew at every frame was most of the chart's
    // text cost. Only the widget's paints use the cache (an exported picture writes plain
    // text); what the last paint did not write is dropped, so times that scrolled out go.
    bool m_onScreen = false;
    QFont m_laidOutFont;
    QHash<QString, QStaticText> m_laidOut;
    QHash<QString, QStaticText> m_laidOutBefore;
    QHash<QString, double> m_widths;
    QHash<QString, double> m_widthsBefore;
};

} // namespace kelvra
