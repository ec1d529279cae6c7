// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kelvra {

// The simulator's push button: a 16 × 16 image on a grey face with a drawn edge. Its state
// lives in spare bits of its id word, as the dialogs expect: bit 13 focus, bit 14 pressed.
class BitButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIdMask = 0x1FFF;
    static constexpr int kFocusBit = 0x2000;
    static constexpr int kPressedBit = 0x4000;

    BitButton(int id, QWidget* parent);

    int id() const { return m_idWord & kIdMask; }
    int idWord() const { return m_idWord; }
    bool isPressed() const { return (m_idWord & kPressedBit) != 0; }
    bool hasFocusBit() const { return (m_idWord & kFocusBit) != 0; }
    QSize sizeHint() const override;
    // Sets the tool tip and the accessible name from the current language: the button shows
    // only a picture, so a screen reader and a user in doubt need its name in words.
    void relabel();

signals:
    // The click notification, carrying the id proper.
    void clicked(int id);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void setBit(int bit, bool on);
    void press();

    int m_idWord;
};

} // namespace kelvra
