// SPDX-License-Identifier: MIT
#include "kelvra/regulator/vantorpanelwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/vantor_window.h"
#include "platform/qt/resource_images_view.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace kelvra {

namespace {
constexpr int kSlaveProgram = 1;
constexpr int kCapacitiveFlag = 128;
constexpr int kNormalSymbols = 4096;
constexpr int kCapacitiveSymbols = 2048;
constexpr int kSlaveSymbols = 16384;
} // namespace

// Program 1 is tested first, so it is Slave even though 1 lacks bit 128. Program 129 has the
// capacitive bit, so state 3 gives 2048 + 3 = 2051. Program 0 with state 3 gives 4099.
int DisplaySymbolImage(int parallelProgram, int displayState) {
    if (parallelProgram == kSlaveProgram) {
        return kSlaveSymbols + displayState;
    }
    if ((parallelProgram & kCapacitiveFlag) != 0) {
        return kCapacitiveSymbols + displayState;
    }
    return kNormalSymbols + displayState;
}

VantorPanelWnd::VantorPanelWnd(VantorWindowModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    // paintEvent fills the whole rectangle first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(ImageCursor(QStringLiteral("cur_spanner"), 4, 4));
}

int VantorPanelWnd::symbolImage() const {
    const clVantor& v = m_model.vantor();
    return DisplaySymbolImage(v.parallelProgram(), v.displayState());
}

void VantorPanelWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    // Both pictures are drawn anew for the zoom from their SVG: sharp at any size.
    DrawImage(p, QStringLiteral("154"), 0, 0, zoomed(66), zoomed(61));
    // The image is looked up by its number written in decimal, for example "2051".
    DrawImage(p, QString::number(symbolImage()), zoomed(17), zoomed(8), zoomed(36), zoomed(36));
}

QMenu* VantorPanelWnd::buildMenu(QWidget* parent) {
    // The menu deletes itself when it closes, so the caller must not keep the pointer past that.
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : panelMenu()) {
        if (item.id == kMenuSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        const int id = item.id;
        // The regulator's own entries call the model's command directly rather than posting it;
        // the connection's context is this widget, so it ends with the panel.
        connect(action, &QAction::triggered, this, [this, id] { m_model.command(id); });
    }
    menu->addSeparator();
    // The recorder windows' entries carry mnemonics (group 22), chosen apart from one another
    // and from the first letters of the entries above.
    for (const auto& [id, text] : {std::pair{kPanelTrend, 8012}, std::pair{kPanelEvents, 8013},
                                   std::pair{kPanelReasoning, 8014}}) {
        QAction* action =
            menu->addAction(QString::fromUtf8(GetString(static_cast<std::uint32_t>(text), 22)));
        action->setData(id);
        connect(action, &QAction::triggered, this,
                [this, id = id] { emit unitWindowRequested(id); });
    }
    return menu;
}

QMenu* VantorPanelWnd::openMenu(const QPoint& globalPos, bool fromKeyboard) {
    QMenu* menu = buildMenu(this);
    // popup returns at once. The returned pointer is only valid until the menu closes and deletes
    // itself.
    menu->popup(globalPos);
    if (fromKeyboard && !menu->actions().isEmpty()) {
        menu->setActiveAction(menu->actions().constFirst());
    }
    return menu;
}

void VantorPanelWnd::mousePressEvent(QMouseEvent* event) {
    // Only the left button opens the menu; other buttons are ignored.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    openMenu(event->globalPosition().toPoint(), false);
}

} // namespace kelvra
