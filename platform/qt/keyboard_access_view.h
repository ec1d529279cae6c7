// SPDX-License-Identifier: MIT
#pragma once

class QColor;
class QKeyEvent;
class QPainter;
class QRect;
class QString;
class QWidget;

namespace kelvra {

// The keys that do on a focused picture what a click does: the context-menu key, Shift+F10,
// Enter and the space bar.
bool IsClickKey(const QKeyEvent& event);

// Gives a picture its name and the keys that work on it, for screen readers; cheap when
// nothing changed, so that painting can keep them in the current language.
void SetAccessibleTexts(QWidget& widget, const QString& name, const QString& description);

// The dotted frame that shows which picture has the keyboard focus, just inside rect.
void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour);

} // namespace kelvra
