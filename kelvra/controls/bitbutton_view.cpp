// SPDX-License-Identifier: MIT
#include "kelvra/controls/bitbutton_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/strings.h"
#include "platform/qt/resource_images_view.h"
#include "platform/qt/win_painting_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelvra {

namespace {
const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

// The text of group 11 that names the picture of a button id; 0 for a picture without one.
std::uint32_t nameText(int id) {
    switch (id) {
    case 1: // OK
        return 8000;
    case 2: // Cancel
        return 8001;
    case 3: // Help
        return 8002;
    case 4: // the current-influence pages
        return 8003;
    case 5: // the parallel-program pages
        return 8004;
    case 201: // raise
        return 8005;
    case 202: // lower
        return 8006;
    default:
        return 0;
    }
}
} // namespace

BitButton::BitButton(int id, QWidget* parent) : QWidget(parent), m_idWord(id & kIdMask) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    relabel();
}

void BitButton::relabel() {
    const std::uint32_t text = nameText(id());
    if (text == 0) {
        return;
    }
    const QString name = QString::fromUtf8(GetString(text, 12));
    if (toolTip() != name) {
        setToolTip(name);
        setAccessibleName(name);
    }
}

bool BitButton::event(QEvent* event) {
    // The language may have changed since the button was made (the manual dialog stays open).
    if (event->type() == QEvent::ToolTip) {
        relabel();
    }
    return QWidget::event(event);
}

QSize BitButton::sizeHint() const {
    return {zoomed(26), zoomed(20)};
}

void BitButton::setBit(int bit, bool on) {
    const int word = on ? (m_idWord | bit) : (m_idWord & ~bit);
    if (word != m_idWord) {
        m_idWord = word;
    }
    repaint();
}

void BitButton::press() {
    setBit(kPressedBit, true);
}

void BitButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    setBit(kFocusBit, true);
}

void BitButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    setBit(kFocusBit, false);
}

void BitButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        press();
    }
}

void BitButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isPressed()) {
        return; // a press that was dragged off has been cancelled already
    }
    m_idWord &= ~kPressedBit;
    emit clicked(id());
    repaint();
}

void BitButton::mouseMoveEvent(QMouseEvent* event) {
    // The pointer stays grabbed while the button is held, so leaving and coming back are both
    // seen here: leaving cancels the press, coming back presses again.
    const bool inside = rect().contains(event->position().toPoint());
    const bool held = (event->buttons() & Qt::LeftButton) != 0;
    if (held && !isPressed() && inside) {
        press();
    } else if (isPressed() && !inside) {
        setBit(kPressedBit, false);
    }
}

void BitButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    m_idWord &= ~kPressedBit;
    if (event->key() == Qt::Key_Space) {
        emit clicked(id());
    }
    repaint();
}

void BitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int left = 0;
    const int top = 0;
    const int right = width();
    const int bottom = height();
    DrawOutlinedRect(p, left, top, right, bottom, Qt::black, kLightGrey);
    if (hasFocusBit()) {
        const int inset = zoomed(5);
        DrawOutlinedRect(p, left + inset, top + inset, right - inset, bottom - inset, kDarkGrey,
                         kLightGrey);
    }
    const int picture = zoomed(16); // px, drawn anew from its SVG at the zoom
    DrawImage(p, QString::number(id()), (width() - picture) / 2, (height() - picture) / 2, picture,
              picture);
    if (!isPressed()) {
        DrawCorner(p, right - 2, top + 1, left + 1, top + 1, left + 1, bottom - 1, Qt::white);
    } else {
        DrawCorner(p, right - 2, top + 1, left + 1, top + 1, left + 1, bottom - 2, kDarkGrey);
    }
    DrawCorner(p, left + 1, bottom - 2, right - 2, bottom - 2, right - 2, top + 1, kDarkGrey);
}

} // namespace kelvra
