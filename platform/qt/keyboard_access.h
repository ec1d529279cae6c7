#pragma once

class QColor;
class QKeyEvent;
class QPainter;
class QRect;

namespace kelvra {

// The keys that do on a focused picture what a click does: the context-menu key, Shift+F10,
// Enter and the space bar.
bool IsClickKey(const QKeyEvent& event);

// The dotted frame that shows which picture has the keyboard focus, just inside rect.
void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour);

} // namespace kelvra
