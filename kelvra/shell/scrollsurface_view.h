// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>

namespace kelvra {

// The main window's scrollable surface: the laid-out content moves under a fixed viewport in
// steps of 2 pixels per line and 20 pixels per page; the thumb scrolls continuously.
class ScrollSurface : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kLineStep = 2;  // px
    static constexpr int kPageStep = 20; // px

    explicit ScrollSurface(QWidget* parent);

    QWidget* content() { return m_content; }
    void setContentSize(QSize size);
    QSize contentSize() const { return m_contentSize; }
    QPoint position() const;
    // Scrolls vertically to the bottom of the current range.
    void scrollToBottom();
    // Scrolls as little as needed to bring a window of the content into view; a window that
    // takes the keyboard focus is brought into view this way.
    void ensureVisible(const QWidget* child);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRanges();
    void placeContent();

    QWidget* m_content;
    QSize m_contentSize;
};

} // namespace kelvra
