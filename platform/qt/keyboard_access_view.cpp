// SPDX-License-Identifier: MIT
#include "platform/qt/keyboard_access_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>

namespace kelvra {

bool IsClickKey(const QKeyEvent& event) {
    // Keypad and group-switch flags are dropped so that the keypad's Enter and a layout switch
    // still count. Any other modifier left over stops the key from counting as a click, so
    // Ctrl+Space returns false.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    switch (event.key()) {
    case Qt::Key_Menu:
        return true;
    case Qt::Key_F10:
        // F10 counts only with Shift alone; Ctrl+Shift+F10 does not.
        return modifiers == Qt::ShiftModifier;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return modifiers == Qt::NoModifier;
    default:
        return false;
    }
}

void SetAccessibleTexts(QWidget& widget, const QString& name, const QString& description) {
    // Each text is set only when it differs, so a call on every paint leaves an unchanged widget
    // alone.
    if (widget.accessibleName() != name) {
        widget.setAccessibleName(name);
    }
    if (widget.accessibleDescription() != description) {
        widget.setAccessibleDescription(description);
    }
}

void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
    painter.save();
    QPen pen(colour);
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 1 px pen makes drawRect span one pixel more than the rectangle's width and height.
    // Shrinking by 1 at top and left and by 2 at right and bottom puts the frame one pixel inside
    // each edge: a 20 px wide widget gets dots from x 1 to 18.
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
    painter.restore();
}

} // namespace kelvra
