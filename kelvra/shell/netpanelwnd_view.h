// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <array>

class QLabel;
class QScrollBar;

namespace kelvra {

class FocusLineEdit;
class NetPanel;

// A network panel (load or line): two values with edit fields, scroll bars and scale fields.
class NetPanelWnd : public QFrame {
    Q_OBJECT
public:
    NetPanelWnd(NetPanel& model, QWidget* parent);
    ~NetPanelWnd() override;

    NetPanel& model() { return m_model; }
    // Fields by id 20..25, scroll bars by id 26 and 27, labels 0 title, 1 and 2 columns.
    FocusLineEdit* field(int id);
    QScrollBar* scrollBar(int id);
    QLabel* label(int i) { return m_labels[static_cast<std::size_t>(i)]; }
    // Sets the labels from the current language.
    void relabel();
    // Where the panel sits in the main window's surface, in pixels.
    QRect surfaceGeometry() const;
    // Places the panel and its fields, bars and labels from their dialog units at the present
    // zoom.
    void layOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fieldLeft(int id);
    void scrollAction(int barId, int action);
    void refresh();

    NetPanel& m_model;
    std::array<FocusLineEdit*, 6> m_fields{};
    std::array<QScrollBar*, 2> m_bars{};
    std::array<QLabel*, 3> m_labels{};
    QFrame* m_titleFrame = nullptr;
    bool m_busy = false; // a message box while leaving a field takes the focus away again
};

} // namespace kelvra
