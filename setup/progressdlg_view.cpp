// SPDX-License-Identifier: MIT
#include "setup/progressdlg_view.h"

#include "setup/dialog_units_view.h"
#include "setup/messages.h"
#include "setup/setup_texts.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace setup {

CProgressBar::CProgressBar(QWidget* parent) : QWidget(parent) {}

void CProgressBar::setPercent(int percent) {
    // Values outside 0..100 are clamped: 130 becomes 100 and -5 becomes 0. This keeps splitFor
    // from placing the split beyond the width.
    m_percent = std::clamp(percent, 0, 100);
    update();
}

void CProgressBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // splitFor uses integer division, so at 37 percent of a 200-pixel bar the blue part ends at
    // 74.
    const int x = splitFor(m_percent, w);
    painter.setPen(Qt::black);
    // The outlines sit inside the widget, so the rectangles end one pixel short.
    painter.setBrush(Qt::white);
    // The white part runs from the split to the right edge. At 100 percent x equals w, and max
    // turns the width of -1 into 0.
    painter.drawRect(x, 0, std::max(0, w - x - 1), h - 1);
    // At 0 percent x is 0 and no blue rectangle is drawn.
    if (x > 0) {
        painter.setBrush(QColor(0, 0, 128));
        painter.drawRect(0, 0, x - 1, h - 1);
    }
}

CProgressDlg::CProgressDlg(QWidget* parent) : QDialog(parent) {
    // Only a title bar is requested among the customized hints, so the title bar shows no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Modeless: showing it does not block, so the event loop and the frame's timer keep running.
    setModal(false);
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    setFont(kelvra::DialogFont());
    setFixedSize(dluToPixelX(152), dluToPixelY(70));

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(dluRect(5, 5, 142, 60));

    m_message = new QLabel(this);
    m_message->setGeometry(dluRect(11, 15, 132, 8));
    m_bar = new CProgressBar(this);
    m_bar->setGeometry(dluRect(10, 31, 132, 13));
    m_cancel = new QPushButton(this);
    m_cancel->setGeometry(dluRect(100, 48, 42, 12));
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    m_cancel->setText(QString::fromUtf8(GetString(7001, 10)));
    connect(m_cancel, &QPushButton::clicked, this, &CProgressDlg::cancelInstallation);

    setMessageText(QString::fromUtf8(GetString(7003, 10)));
    if (parent != nullptr) {
        // The position is an offset from the parent's top-left corner, converted to global
        // coordinates. Without a parent the dialog is not moved.
        move(parent->mapToGlobal(QPoint(dluToPixelX(110), dluToPixelY(30))));
    }
}

void CProgressDlg::setMessageText(const QString& text) {
    m_message->setText(text);
}

void CProgressDlg::setProgress(int percent) {
    // setPercent clamps again; the min here only bounds the upper end.
    m_bar->setPercent(std::min(percent, 100));
}

int CProgressDlg::percent() const {
    return m_bar->percent();
}

QString CProgressDlg::messageText() const {
    return m_message->text();
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
    // Enter must not end the dialog; Escape goes through reject() like Cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape reaches reject. Instead of closing, the dialog emits cancelInstallation and stays open
// for whoever handles the signal.
void CProgressDlg::reject() {
    emit cancelInstallation();
}

} // namespace setup
