// SPDX-License-Identifier: MIT
#include "kelvra/controls/bitbuttondlg_view.h"

#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"

#include <QKeyEvent>

namespace kelvra {

BitButtonDlg::BitButtonDlg(QWidget* owner, Qt::FocusPolicy buttonFocus)
    : QDialog(owner), m_buttonFocus(buttonFocus) {
    setFont(LayoutFont());
}

BitButton* BitButtonDlg::addButton(int id, const QRect& dlu) {
    auto* b = new BitButton(id, this);
    // The rectangle is in dialog units and is converted once, at the current base units and zoom.
    // For example, 26 × 11 at 8 × 16 base units and 100 % becomes 52 × 22 px.
    b->setGeometry(dluRect(dlu.x(), dlu.y(), dlu.width(), dlu.height()));
    b->setFocusPolicy(m_buttonFocus);
    // Every button reports its id through button(), so a subclass handles all its buttons in one
    // place.
    connect(b, &BitButton::clicked, this, &BitButtonDlg::button);
    // A second button with the same id replaces the first in the map, so bitButton() then returns
    // the later one.
    m_buttons[id] = b;
    return b;
}

void BitButtonDlg::addStandardButtons(int x, int okY, int cancelY, int helpY) {
    addButton(1, QRect(x, okY, 26, 11));
    addButton(2, QRect(x, cancelY, 26, 11));
    addButton(3, QRect(x, helpY, 26, 11));
}

BitButton* BitButtonDlg::bitButton(int id) const {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void BitButtonDlg::keyPressEvent(QKeyEvent* event) {
    // Enter, Escape and F1 reach button() with 1, 2 or 3 even when no such button was added; every
    // other key keeps QDialog's handling.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        button(1);
        break;
    case Qt::Key_Escape:
        button(2);
        break;
    case Qt::Key_F1:
        button(3);
        break;
    default:
        QDialog::keyPressEvent(event);
        break;
    }
}

} // namespace kelvra
