// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kelvra {

class DisplayWindowModel;

// A value display: the caption half in teal, the value half in yellow on black, both as 3-D
// boxes. A tick repaints the value half only, and only when the value changed.
class DisplayWnd : public QWidget {
    Q_OBJECT
public:
    DisplayWnd(DisplayWindowModel& model, QWidget* parent);
    ~DisplayWnd() override;

    DisplayWindowModel& model() { return m_model; }
    QRect valueRect() const;

signals:
    // A click asks for the display-mode dialog.
    void modeDialogRequested(DisplayWnd* display);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The keys of a click ask for the dialog too.
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    DisplayWindowModel& m_model;
};

// The light colour of the 3-D edges: silver for black, else every non-zero channel at full.
QColor LightColour(const QColor& colour);

} // namespace kelvra
