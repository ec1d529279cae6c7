// SPDX-License-Identifier: MIT
#include "kelvra/trafo/trafownd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/dialog_kind.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/trafo/trafo_window.h"
#include "platform/qt/keyboard_access_view.h"
#include "platform/qt/message_sink_view.h"
#include "platform/qt/resource_images_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelvra {

namespace {
const QColor kTrafoGrey(128, 128, 128);
constexpr int kTapChangerWidth = 100; // px, the picture's own size at 100 %
constexpr int kTapChangerHeight = 55;
constexpr int kTrafoTextTop = 52; // px below the top at 100 %, overlapping the picture's foot
} // namespace

TrafoWnd::TrafoWnd(TrafoWindowModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    // paintEvent fills the whole rectangle grey first, so Qt need not erase the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(ImageCursor(QStringLiteral("cur_spanner"), 4, 4));
    setFont(LayoutFont());
    setFocusPolicy(Qt::StrongFocus);
    nameForScreenReaders();
    // The model's repaint requests become update(). The destructor removes the handler first, so
    // the captured `this` is never called after the widget is gone.
    m_model.setRepaintHandler([this](WindowModel::Repaint) { update(); });
    // Both the model and its clTrafo are registered as message owners, so that messages from
    // either are shown at this widget; the destructor unregisters both.
    RegisterMessageOwner(&m_model, this);
    RegisterMessageOwner(&m_model.trafo(), this);
}

TrafoWnd::~TrafoWnd() {
    m_model.setRepaintHandler(nullptr);
    UnregisterMessageOwner(&m_model);
    UnregisterMessageOwner(&m_model.trafo());
}

void TrafoWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kTrafoGrey);
    // zoomed scales the picture's size at 100 %, and the picture is centred horizontally.
    const int pictureWidth = zoomed(kTapChangerWidth);
    DrawImage(p, QStringLiteral("160"), (width() - pictureWidth) / 2, 0, pictureWidth,
              zoomed(kTapChangerHeight));
    const int textTop = zoomed(kTrafoTextTop);
    const QRect text(0, textTop, width(), height() - textTop);
    // The text band starts at 52 px, inside the 55 px picture, so it is filled again to cover the
    // picture's foot before the text is drawn.
    p.fillRect(text, kTrafoGrey);
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(m_model.tapText()));
    if (hasFocus()) {
        DrawFocusFrame(p, rect(), Qt::white);
    }
    // The accessible texts are set again on each paint, so they are rebuilt from GetString each
    // time.
    nameForScreenReaders();
}

void TrafoWnd::nameForScreenReaders() {
    // The index modulo 10 picks the name, so unit 12 would use entry 2.
    const std::string label = UnitNames[static_cast<std::size_t>(m_model.index() % 10)];
    SetAccessibleTexts(*this, QString::fromStdString(FormatText(GetString(8008, 12), {label})),
                       QString::fromUtf8(GetString(8010, 12)));
}

void TrafoWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit parametersRequested(m_model.index());
    }
}

void TrafoWnd::keyPressEvent(QKeyEvent* event) {
    // A click key is accepted so that it goes no further. Any other key goes to QWidget's handler.
    if (IsClickKey(*event)) {
        event->accept();
        emit parametersRequested(m_model.index());
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrafoWnd::contextMenuEvent(QContextMenuEvent* event) {
    // A click opens the dialog already; only the keyboard's menu request asks here.
    if (event->reason() != QContextMenuEvent::Mouse) {
        emit parametersRequested(m_model.index());
    }
}

void TrafoWnd::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Both focus changes repaint, so the focus frame drawn in paintEvent appears or disappears.
    update();
}

void TrafoWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace kelvra
