// SPDX-License-Identifier: MIT
#include "kelvra/supervisor/supervisorwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/supervisor/supervisor.h"
#include "platform/qt/message_sink_view.h"
#include "platform/qt/resource_images_view.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelvra {

namespace {
constexpr int kFaceSize = 64; // px, the face picture's own size at 100 %
}

SuperVisorWnd::SuperVisorWnd(SuperVisorWindowModel& model, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_model(model) {
    setWindowTitle(QStringLiteral("Supervisor"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(ImageCursor(QStringLiteral("cur_info"), 2, 2));
    layOut();
    // The model asks for repaints through this handler. The view only schedules a paint, and the
    // paint reads the face from the supervisor again.
    m_model.setRepaintHandler([this](WindowModel::Repaint) { update(); });
    RegisterMessageOwner(&m_model, this);
}

SuperVisorWnd::~SuperVisorWnd() {
    // Both registrations are undone, so the model never calls into a destroyed widget.
    m_model.setRepaintHandler(nullptr);
    UnregisterMessageOwner(&m_model);
}

void SuperVisorWnd::layOut() {
    setFixedSize(dluX(40), dluY(50));
    update();
}

int SuperVisorWnd::faceImage() const {
    return m_model.supervisor().FaceBitmap();
}

void SuperVisorWnd::closeEvent(QCloseEvent* event) {
    // Spontaneous closes come from the window manager and are refused.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void SuperVisorWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The whole area is filled first: with WA_OpaquePaintEvent, Qt does not clear the background.
    p.fillRect(rect(), Qt::black);
    const int face = zoomed(kFaceSize);
    // The face is scaled with the zoom, centred across the window, 2 dialog units from the top,
    // and the image is named by its bitmap number.
    DrawImage(p, QString::number(faceImage()), (width() - face) / 2, dluY(2), face, face);
}

void SuperVisorWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_model.click();
    }
}

} // namespace kelvra
