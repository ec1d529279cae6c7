// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kelvra {

class TrafoWindowModel;

// One transformer: its tap changer picture with the tap position and voltage below it.
class TrafoWnd : public QWidget {
    Q_OBJECT
public:
    TrafoWnd(TrafoWindowModel& model, QWidget* parent);
    ~TrafoWnd() override;

    TrafoWindowModel& model() { return m_model; }

signals:
    // A click asks for the transformer-parameter dialog of this unit.
    void parametersRequested(int unit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The keys of a click ask for the dialog too.
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void nameForScreenReaders();

    TrafoWindowModel& m_model;
};

} // namespace kelvra
