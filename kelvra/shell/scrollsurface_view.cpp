// SPDX-License-Identifier: MIT
#include "kelvra/shell/scrollsurface_view.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace kelvra {

// The content is a plain widget inside the viewport that is moved by minus the scroll values, so
// the bars drive its position directly. Both bars stay visible even when everything fits.
ScrollSurface::ScrollSurface(QWidget* parent)
    : QAbstractScrollArea(parent), m_content(new QWidget(viewport())) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // The viewport and the content fill with the same mid grey, so any part of the viewport that
    // the content does not cover shows no other colour.
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    QPalette viewportPalette = pal;
    viewportPalette.setColor(QPalette::Base, QColor(128, 128, 128)); // the viewport paints Base
    viewport()->setPalette(viewportPalette);
    viewport()->setAutoFillBackground(true);
    m_content->setPalette(QPalette());
    m_content->setBackgroundRole(QPalette::Window);
    QPalette contentPalette = m_content->palette();
    contentPalette.setColor(QPalette::Window, QColor(128, 128, 128));
    m_content->setPalette(contentPalette);
    m_content->setAutoFillBackground(true);
    // With tracking on, each move of a dragged thumb changes the value, which comes back through
    // scrollContentsBy; this is what makes the thumb scroll continuously.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(kLineStep);
        bar->setPageStep(kPageStep);
        bar->setTracking(true);
    }
    // Any widget inside the content that gains focus is scrolled into view. The surface is the
    // connection's context, so the connection ends when the surface is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && m_content->isAncestorOf(now)) {
            ensureVisible(now);
        }
    });
}

// Content coordinates equal scroll values, because the content sits at minus the values. For
// example, a window at y 500, 100 high, in a view 300 high at value 0 has its far edge at 600,
// which is beyond 300, so the value becomes 300. Its near edge at 500 is not above 300, so 300
// stays.
void ScrollSurface::ensureVisible(const QWidget* child) {
    const QRect area(child->mapTo(m_content, QPoint(0, 0)), child->size());
    const QSize client = viewport()->size();
    // Each direction: the window's far edge into view first, then its near edge, so that a
    // window larger than the view shows its top-left part.
    const auto bring = [](QScrollBar* bar, int nearEdge, int farEdge, int extent) {
        int value = bar->value();
        if (farEdge > value + extent) {
            value = farEdge - extent;
        }
        if (nearEdge < value) {
            value = nearEdge;
        }
        // setValue clamps to the range set in updateRanges.
        bar->setValue(value);
    };
    bring(horizontalScrollBar(), area.left(), area.left() + area.width(), client.width());
    bring(verticalScrollBar(), area.top(), area.top() + area.height(), client.height());
}

void ScrollSurface::setContentSize(QSize size) {
    m_contentSize = size;
    m_content->resize(size);
    updateRanges();
}

QPoint ScrollSurface::position() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ScrollSurface::scrollToBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// The range runs from 0 to the content's size minus the viewport's size, and is empty when the
// content fits. Content 1000 px wide in an 800 px viewport gives 0..200.
void ScrollSurface::updateRanges() {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, m_contentSize.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_contentSize.height() - client.height()));
    // The page step is a fixed 20 px, not the viewport's size.
    horizontalScrollBar()->setPageStep(kPageStep);
    verticalScrollBar()->setPageStep(kPageStep);
    // The content is placed again even when no value changed, so a new size or range is shown at
    // once.
    placeContent();
}

void ScrollSurface::placeContent() {
    m_content->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void ScrollSurface::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

// The deltas are ignored: the position is taken whole from the bars, so steps never add up to
// drift.
void ScrollSurface::scrollContentsBy(int, int) {
    placeContent();
}

} // namespace kelvra
