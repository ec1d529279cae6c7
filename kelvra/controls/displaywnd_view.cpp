// SPDX-License-Identifier: MIT
#include "kelvra/controls/displaywnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/display.h"
#include "kelvra/params/strings.h"
#include "platform/qt/keyboard_access_view.h"
#include "platform/qt/resource_images_view.h"
#include "platform/qt/win_painting_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace kelvra {

namespace {

const QColor kTeal(0, 128, 128);
const QColor kYellow(255, 255, 0);

enum class BoxStyle { Raised, Sunken };

// Draws the rectangle in the light and base colours, then two edges. Raised puts light on the top
// and left and black on the bottom and right; sunken puts black on the top and left and light on
// the lower right.
void Draw3dBox(QPainter& p, int left, int top, int right, int bottom, const QColor& colour,
               BoxStyle style) {
    const QColor light = LightColour(colour);
    DrawOutlinedRect(p, left, top, right, bottom, light, colour);
    if (style == BoxStyle::Raised) {
        DrawCorner(p, right - 1, top, left, top, left, bottom - 1, light);
        DrawCorner(p, left + 1, bottom - 1, right - 1, bottom - 1, right - 1, top + 1, Qt::black);
    } else {
        DrawCorner(p, right - 1, top, left, top, left, bottom - 1, Qt::black);
        DrawCorner(p, left + 1, bottom - 1, right - 1, bottom - 1, right - 1, bottom / 2, light);
    }
}

} // namespace

QColor LightColour(const QColor& colour) {
    // Black has no channel to brighten, so it gets silver. Any other colour sets each non-zero
    // channel to 255, so teal (0, 128, 128) gives (0, 255, 255).
    if (colour.red() == 0 && colour.green() == 0 && colour.blue() == 0) {
        return {192, 192, 192};
    }
    return {colour.red() != 0 ? 255 : 0, colour.green() != 0 ? 255 : 0,
            colour.blue() != 0 ? 255 : 0};
}

DisplayWnd::DisplayWnd(DisplayWindowModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    // Qt does not clear the background first, so the boxes drawn in paintEvent must cover whatever
    // region is updated.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(ImageCursor(QStringLiteral("cur_spanner"), 4, 4));
    setFont(LayoutFont());
    setFocusPolicy(Qt::StrongFocus);
    // The accessible name is the caption at construction; paintEvent sets it again because the
    // unit and mode can change later.
    SetAccessibleTexts(*this, QString::fromStdString(m_model.display().captionText()),
                       QString::fromUtf8(GetString(8010, 12)));
    // A value-only request invalidates just the lower half, so a tick never repaints the caption.
    // Any other kind repaints the whole widget.
    m_model.setRepaintHandler([this](WindowModel::Repaint kind) {
        if (kind == WindowModel::Repaint::ValueOnly) {
            update(valueRect());
        } else {
            update();
        }
    });
}

DisplayWnd::~DisplayWnd() {
    // The handler captures this, and clearing it stops the model from calling into a destroyed
    // widget.
    m_model.setRepaintHandler(nullptr);
}

QRect DisplayWnd::valueRect() const {
    // Halving by integer division gives the extra pixel of an odd height to the value half. For
    // example, a height of 25 gives a caption of 12 px and a value half of 13 px.
    const int m = height() / 2;
    return {0, m, width(), height() - m};
}

void DisplayWnd::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const int m = height() / 2;
    const QRect caption(0, 0, width(), m);
    clDisplay& display = m_model.display();
    // The caption, its accessible texts and the focus frame are drawn only when the update region
    // reaches the top half. A tick's value-only update skips all three.
    if (event->rect().intersects(caption)) {
        Draw3dBox(p, 0, m, width(), height(), Qt::black, BoxStyle::Sunken);
        Draw3dBox(p, 0, 0, width(), m, kTeal, BoxStyle::Raised);
        p.setPen(Qt::white);
        const QString captionText = QString::fromStdString(display.captionText());
        p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, captionText);
        SetAccessibleTexts(*this, captionText, QString::fromUtf8(GetString(8010, 12)));
        // The frame follows focus because the focus-in and focus-out handlers repaint the whole
        // widget.
        if (hasFocus()) {
            DrawFocusFrame(p, caption, Qt::white);
        }
    }
    Draw3dBox(p, 0, m, width(), height(), Qt::black, BoxStyle::Sunken);
    p.setPen(kYellow);
    p.drawText(valueRect(), Qt::AlignCenter | Qt::TextSingleLine,
               QString::fromStdString(display.valueText()));
}

void DisplayWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Other mouse buttons do nothing here and are not passed on to QWidget.
        emit modeDialogRequested(this);
    }
}

void DisplayWnd::keyPressEvent(QKeyEvent* event) {
    // Accepting the key keeps it from going to the parent; keys that are not click keys keep
    // QWidget's handling.
    if (IsClickKey(*event)) {
        event->accept();
        emit modeDialogRequested(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DisplayWnd::contextMenuEvent(QContextMenuEvent* event) {
    // A click opens the dialog already; only the keyboard's menu request asks here.
    if (event->reason() != QContextMenuEvent::Mouse) {
        // A mouse-made menu request is ignored because the press has already opened the dialog.
        emit modeDialogRequested(this);
    }
}

void DisplayWnd::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A whole repaint adds or removes the focus frame on the caption.
    update();
}

void DisplayWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace kelvra
