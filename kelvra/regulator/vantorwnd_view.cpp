// SPDX-License-Identifier: MIT
#include "kelvra/regulator/vantorwnd_view.h"

#include "kelvra/controls/bitbutton_view.h"
#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/dialog_kind.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/ctdlg_view.h"
#include "kelvra/regulator/manualdlg_view.h"
#include "kelvra/regulator/setupdlg_view.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/regulator/vantorpanelwnd_view.h"
#include "platform/qt/keyboard_access_view.h"
#include "platform/qt/message_sink_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace kelvra {

namespace {
const QColor kVantorGrey(128, 128, 128);
constexpr int kPanelWidth = 66; // px, the front-panel picture's own size at 100 %
constexpr int kPanelHeight = 61;
constexpr int kPanelTop = 5;
constexpr int kVantorTextTop = 66;
} // namespace

VantorWnd::VantorWnd(VantorWindowModel& model, EventKernel& kernel, QWidget* parent)
    : QWidget(parent), m_model(model), m_kernel(kernel), m_panel(new VantorPanelWnd(model, this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(LayoutFont());
    // Tab reaches every regulator; the keys of a click open its panel menu.
    setFocusPolicy(Qt::StrongFocus);
    nameForScreenReaders();
    placePanel();
    m_model.setRepaintHandler([this](WindowModel::Repaint) { showChanges(); });
    VantorWindowModel::DialogHost host;
    host.openSetup = [this](int unit) {
        OpenSetupDialog(static_cast<std::uint16_t>(unit), this);
        emit setupRequested(unit);
    };
    host.openCurrentTransformer = [this](int unit) {
        OpenCurrentTransformerDialog(static_cast<std::uint16_t>(unit), this);
        emit currentTransformerRequested(unit);
    };
    host.openManual = [this](int) { openManual(); };
    host.closeManual = [this](int) { closeManual(); };
    m_model.setDialogHost(std::move(host));
    RegisterMessageOwner(&m_model, this);
    RegisterMessageOwner(&m_model.vantor(), this);
    connect(m_panel, &VantorPanelWnd::unitWindowRequested, this,
            [this](int id) { emit unitWindowRequested(id, m_model.index()); });
}

VantorWnd::~VantorWnd() {
    m_model.setRepaintHandler(nullptr);
    m_model.setDialogHost({});
    UnregisterMessageOwner(&m_model);
    UnregisterMessageOwner(&m_model.vantor());
    delete m_manual.data();
}

QString VantorWnd::lineText() const {
    return QString::fromStdString(m_model.vantor().DisplayText());
}

// The model asks for a repaint at every timer message, at x50 thirty times a second per unit,
// while its text and symbol change a few times a minute; laying out the text again and
// flushing the window to the X server was a tenth of the desktop's time.
void VantorWnd::showChanges() {
    QString text = lineText();
    if (text != m_shown.text || m_model.vantor().GetName() != m_shown.name) {
        m_shown.text = std::move(text);
        m_shown.name = m_model.vantor().GetName();
        update();
    }
    const int symbol = m_panel->symbolImage();
    if (symbol != m_shown.symbol) {
        m_shown.symbol = symbol;
        m_panel->update();
    }
}

void VantorWnd::postCommand(int code) {
    m_kernel.post(m_model, code);
}

void VantorWnd::resizeEvent(QResizeEvent*) {
    placePanel();
}

void VantorWnd::placePanel() {
    // The main window sets a new size at every change of zoom: the panel follows from here.
    const int panelWidth = zoomed(kPanelWidth);
    m_panel->setGeometry((width() - panelWidth) / 2, zoomed(kPanelTop), panelWidth,
                         zoomed(kPanelHeight));
}

void VantorWnd::paintEvent(QPaintEvent*) {
    const QString name = QString::fromStdString(m_model.vantor().GetName());
    if (windowTitle() != name) {
        setWindowTitle(name);
    }
    nameForScreenReaders();
    QPainter p(this);
    p.fillRect(rect(), kVantorGrey);
    p.setPen(Qt::white);
    const int textTop = zoomed(kVantorTextTop);
    p.drawText(QRect(0, textTop, width(), height() - textTop), Qt::AlignCenter | Qt::TextSingleLine,
               lineText());
    if (hasFocus()) {
        DrawFocusFrame(p, rect(), Qt::white);
    }
}

void VantorWnd::nameForScreenReaders() {
    const std::string label = UnitNames[static_cast<std::size_t>(m_model.index() % 10)];
    SetAccessibleTexts(*this, QString::fromStdString(FormatText(GetString(8007, 12), {label})),
                       QString::fromUtf8(GetString(8009, 12)));
}

QMenu* VantorWnd::openMenuFromKeyboard() {
    return m_panel->openMenu(m_panel->mapToGlobal(QPoint(0, m_panel->height())), true);
}

void VantorWnd::keyPressEvent(QKeyEvent* event) {
    if (IsClickKey(*event)) {
        openMenuFromKeyboard();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VantorWnd::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        m_panel->openMenu(event->globalPos(), false);
    } else {
        openMenuFromKeyboard();
    }
}

void VantorWnd::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void VantorWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void VantorWnd::openManual() {
    if (m_manual) {
        return;
    }
    m_manual = new ManualDlg(m_model.index(), this);
    connect(m_manual, &ManualDlg::command, this, &VantorWnd::postCommand);
    emit manualDialogCreated(m_manual);
    m_manual->show();
    // Opened from the menu by keyboard or mouse alike, the dialog takes the keys: Space on
    // "H" or "T" steps the tap, Enter or Escape returns to automatic mode.
    m_manual->activateWindow();
    m_manual->raiseButton()->setFocus();
}

void VantorWnd::closeManual() {
    if (m_manual) {
        // Leaving manual mode from the keyboard hands the keys back to this regulator.
        const bool hadKeys = m_manual->isActiveWindow();
        m_manual->hide();
        m_manual->deleteLater();
        m_manual.clear();
        if (hadKeys) {
            window()->activateWindow();
            setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace kelvra
