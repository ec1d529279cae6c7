// SPDX-License-Identifier: MIT
#include "kelvra/shell/netpanelwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/network/net_panel.h"
#include "kelvra/params/strings.h"
#include "platform/qt/focus_line_edit_view.h"
#include "platform/qt/message_sink_view.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>

namespace kelvra {

namespace {

// One field's id with its left edge, top and width in dialog units; layOut turns these into pixels
// through dluRect with the common height of 11.
struct FieldPlace {
    int id;
    int x, y, width;
};
// Template positions in dialog units; every field is 11 high.
constexpr std::array<FieldPlace, 6> kFieldPlaces{{
    {NetPanel::Value1, 3, 22, 30},
    {NetPanel::Value2, 38, 22, 30},
    {NetPanel::Upper1, 3, 34, 21},
    {NetPanel::Upper2, 38, 34, 21},
    {NetPanel::Lower1, 3, 65, 21},
    {NetPanel::Lower2, 38, 65, 21},
}};

// The scroll bars' ids and left edges in dialog units.
constexpr std::array<std::pair<int, int>, 2> kBarPlaces{
    {{NetPanel::Bar1, 25}, {NetPanel::Bar2, 60}}};

// The slot is the id's distance from Value1, so the field ids must run without gaps from Value1 to
// Lower2; field() checks that range before using a slot.
std::size_t fieldSlot(int id) {
    return static_cast<std::size_t>(id - NetPanel::Value1);
}

} // namespace

NetPanelWnd::NetPanelWnd(NetPanel& model, QWidget* parent) : QFrame(parent), m_model(model) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFont(LayoutFont());
    setAutoFillBackground(true);
    // Grey background for the panel and white for the edit fields' base.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    m_titleFrame = new QFrame(this);
    m_titleFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Three labels: the title and the two column headings; relabel fills their texts and layOut
    // places them.
    for (QLabel*& label : m_labels) {
        label = new QLabel(this);
    }

    for (const FieldPlace& place : kFieldPlaces) {
        auto* edit = new FocusLineEdit(this);
        edit->setFont(LayoutFont());
        edit->setTextMargins(0, 0, 0, 0);
        edit->setObjectName(QStringLiteral("field%1").arg(place.id));
        const int id = place.id;
        // The id is captured by value, so each field reports its own id when the focus leaves it.
        connect(edit, &FocusLineEdit::left, this, [this, id] { fieldLeft(id); });
        m_fields[fieldSlot(place.id)] = edit;
    }
    for (std::size_t k = 0; k < kBarPlaces.size(); ++k) {
        auto* bar = new QScrollBar(Qt::Vertical, this);
        // The bar's own range and steps only drive Qt's slider; scrollAction hands each action to
        // the model, which decides the stored position.
        bar->setRange(0, 1000);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        const int id = kBarPlaces[k].first;
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, id](int action) { scrollAction(id, action); });
        m_bars[k] = bar;
    }
    // Tab visits slots 0, 2 and 4, then 1, 3 and 5, rather than the order in which the fields were
    // created.
    setTabOrder(m_fields[0], m_fields[2]);
    setTabOrder(m_fields[2], m_fields[4]);
    setTabOrder(m_fields[4], m_fields[1]);
    setTabOrder(m_fields[1], m_fields[3]);
    setTabOrder(m_fields[3], m_fields[5]);

    // The children exist before layOut places them, and refresh fills them once before the repaint
    // handler is installed; from then on every model repaint refreshes the panel.
    layOut();
    relabel();
    refresh();
    m_model.setRepaintHandler([this](WindowModel::Repaint) { refresh(); });
    RegisterMessageOwner(&m_model, this);
}

// Clears the handler, whose lambda captures this, so the model keeps no callback into a destroyed
// window.
NetPanelWnd::~NetPanelWnd() {
    m_model.setRepaintHandler(nullptr);
    UnregisterMessageOwner(&m_model);
}

void NetPanelWnd::layOut() {
    m_titleFrame->setGeometry(dluRect(1, 1, 69, 10));
    m_labels[0]->setGeometry(dluRect(3, 2, 57, 8));
    m_labels[1]->setGeometry(dluRect(3, 12, 33, 8));
    m_labels[2]->setGeometry(dluRect(38, 12, 30, 8));
    for (const FieldPlace& place : kFieldPlaces) {
        m_fields[fieldSlot(place.id)]->setGeometry(dluRect(place.x, place.y, place.width, 11));
    }
    for (std::size_t k = 0; k < kBarPlaces.size(); ++k) {
        m_bars[k]->setGeometry(dluRect(kBarPlaces[k].second, 34, 8, 42));
    }
    setGeometry(surfaceGeometry());
}

QRect NetPanelWnd::surfaceGeometry() const {
    // The load template sits at x 266 and any other template at x 193; both sit at y 110 with 72
    // by 80 dialog units.
    const int x = m_model.templateId() == NetPanel::kLoadTemplate ? 266 : 193;
    return dluRect(x, 110, 72, 80);
}

FocusLineEdit* NetPanelWnd::field(int id) {
    if (id < NetPanel::Value1 || id > NetPanel::Lower2) {
        return nullptr;
    }
    return m_fields[fieldSlot(id)];
}

QScrollBar* NetPanelWnd::scrollBar(int id) {
    return id == NetPanel::Bar1 ? m_bars[0] : id == NetPanel::Bar2 ? m_bars[1] : nullptr;
}

void NetPanelWnd::relabel() {
    // The loop assumes labelIds yields at most three ids, one for each label; comparing before
    // setting keeps this cheap, since paintEvent calls it on every paint.
    const auto ids = m_model.labelIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const QString text = QString::fromUtf8(GetString(static_cast<std::uint32_t>(ids[i]), 6));
        if (m_labels[i]->text() != text) {
            m_labels[i]->setText(text);
        }
    }
}

void NetPanelWnd::refresh() {
    // Only changed texts are set, because setText would otherwise reset a field's cursor and
    // selection.
    for (const FieldPlace& place : kFieldPlaces) {
        FocusLineEdit* edit = m_fields[fieldSlot(place.id)];
        const QString text = QString::fromStdString(m_model.fieldText(place.id));
        if (edit->text() != text) {
            edit->setText(text);
        }
    }
    for (int id : {static_cast<int>(NetPanel::Bar1), static_cast<int>(NetPanel::Bar2)}) {
        QScrollBar* bar = scrollBar(id);
        // The blocker keeps these programmatic changes from emitting the bar's signals; value and
        // slider position are both set so that they agree.
        const QSignalBlocker block(bar);
        bar->setValue(m_model.scrollPosition(id));
        bar->setSliderPosition(m_model.scrollPosition(id));
    }
}

void NetPanelWnd::fieldLeft(int id) {
    // editField may show a message box, which takes the focus away and fires left again; the flag
    // makes that nested call return without editing twice.
    if (m_busy) {
        return;
    }
    m_busy = true;
    m_model.editField(id, field(id)->text().toStdString());
    refresh(); // also when the stored value reads like the typed one
    m_busy = false;
}

void NetPanelWnd::scrollAction(int barId, int action) {
    NetPanel::ScrollRequest request = NetPanel::Other;
    // Maps Qt's slider actions to the model's requests; for example, a click on the arrow above
    // the thumb gives SliderSingleStepSub and therefore LineUp. Any other action stays Other and
    // sends nothing.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = NetPanel::LineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = NetPanel::LineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = NetPanel::PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = NetPanel::PageDown;
        break;
    case QAbstractSlider::SliderMove:
        request = NetPanel::ThumbTrack;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = NetPanel::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = NetPanel::Bottom;
        break;
    default:
        break;
    }
    QScrollBar* bar = scrollBar(barId);
    if (request != NetPanel::Other) {
        // When actionTriggered arrives, the slider position already reflects the action, such as
        // the dragged place during ThumbTrack, so that position goes to the model.
        m_model.scroll(barId, request, bar->sliderPosition());
    }
    // The bar shows the stored value, not where the slider's own arithmetic would put it.
    bar->setSliderPosition(m_model.scrollPosition(barId));
}

void NetPanelWnd::paintEvent(QPaintEvent* event) {
    // Because the labels are reread on each paint, a change of language shows at the next repaint.
    relabel(); // the labels follow a change of language
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // Two boxes frame the columns at x 1 and x 36, each 34 by 58 dialog units; the rectangle
    // shrinks by one pixel so the one-pixel pen stays inside it.
    for (const QRect& r : {dluRect(1, 20, 34, 58), dluRect(36, 20, 34, 58)}) {
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

} // namespace kelvra
