// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kelvra {

class SuperVisorWindowModel;

// The supervisor's face in a small window of its own, owned by the main window. A click
// explains the verdict.
class SuperVisorWnd : public QWidget {
    Q_OBJECT
public:
    SuperVisorWnd(SuperVisorWindowModel& model, QWidget* owner);
    ~SuperVisorWnd() override;

    SuperVisorWindowModel& model() { return m_model; }
    int faceImage() const;
    // Takes its size, 40 × 50 dialog units, at the present zoom.
    void layOut();

protected:
    // The window lives as long as the program: the window manager's close (its button,
    // Alt+F4) is refused. A close the program asks for itself, as at the end of a session, is
    // not.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SuperVisorWindowModel& m_model;
};

} // namespace kelvra
