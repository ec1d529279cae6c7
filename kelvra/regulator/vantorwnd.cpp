/*
 * Builds one regulator's widget: a VantorPanelWnd centred near the top and the model's display
 * text painted in white on grey beneath it. The constructor installs the model's repaint handler
 * and a dialog host whose callbacks open the setup and transformer dialogs and the manual dialog.
 * It also registers the model and its clVantor as message owners. The destructor removes each of
 * these before the widget goes, so the model calls none of its lambdas afterwards. Commands from
 * the manual dialog are posted through the kernel rather than run at once.
 */
#include "kelvra/regulator/vantorwnd.h"

#include "kelvra/regulator/ctdlg.h"
#include "kelvra/regulator/manualdlg.h"
#include "kelvra/regulator/setupdlg.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/regulator/vantorpanelwnd.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_message_sink.h"

#include <QPainter>

namespace kelvra {

namespace {
const QColor kGrey(128, 128, 128);
constexpr int kPanelWidth = 66; // px, the front-panel picture's own size
constexpr int kPanelHeight = 61;
constexpr int kPanelTop = 5;
constexpr int kTextTop = 66;
} // namespace

VantorWnd::VantorWnd(VantorWindowModel& model, EventKernel& kernel, QWidget* parent)
    : QWidget(parent), m_model(model), m_kernel(kernel), m_panel(new VantorPanelWnd(model, this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(DialogFont());
    // At construction width() may not be final yet; resizeEvent centres the panel again.
    m_panel->setGeometry((width() - kPanelWidth) / 2, kPanelTop, kPanelWidth, kPanelHeight);
    // Each repaint request redraws both this widget and the panel, whether or not anything
    // changed.
    m_model.setRepaintHandler([this](WindowModel::Repaint) {
        update();
        m_panel->update();
    });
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
}

VantorWnd::~VantorWnd() {
    m_model.setRepaintHandler(nullptr);
    m_model.setDialogHost({});
    UnregisterMessageOwner(&m_model);
    UnregisterMessageOwner(&m_model.vantor());
    // Deleting a null pointer does nothing, so this holds whether or not the manual dialog is
    // open.
    delete m_manual.data();
}

QString VantorWnd::lineText() const {
    return QString::fromStdString(m_model.vantor().DisplayText());
}

void VantorWnd::postCommand(int code) {
    m_kernel.post(m_model, code);
}

void VantorWnd::resizeEvent(QResizeEvent*) {
    m_panel->move((width() - kPanelWidth) / 2, kPanelTop);
}

void VantorWnd::paintEvent(QPaintEvent*) {
    const QString name = QString::fromStdString(m_model.vantor().GetName());
    if (windowTitle() != name) {
        setWindowTitle(name);
    }
    QPainter p(this);
    p.fillRect(rect(), kGrey);
    p.setPen(Qt::white);
    // The text area starts at 66, which is the panel's top of 5 plus its height of 61.
    p.drawText(QRect(0, kTextTop, width(), height() - kTextTop),
               Qt::AlignCenter | Qt::TextSingleLine, lineText());
}

void VantorWnd::openManual() {
    // At most one manual dialog exists per regulator.
    if (m_manual) {
        return;
    }
    m_manual = new ManualDlg(m_model.index(), this);
    connect(m_manual, &ManualDlg::command, this, &VantorWnd::postCommand);
    m_manual->show();
}

void VantorWnd::closeManual() {
    if (m_manual) {
        m_manual->hide();
        // deleteLater leaves the deletion to the event loop; clearing the pointer lets openManual
        // create a new dialog at once.
        m_manual->deleteLater();
        m_manual.clear();
    }
}

} // namespace kelvra
