#include "platform/qt/message_sink_view.h"

#include "platform/qt/window_modal_view.h"

#include <QMessageBox>

namespace kelvra {

namespace {
QtMessageSink* g_sink = nullptr;

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QtMessageSink* qtMessageSink() {
    return g_sink;
}

void setQtMessageSink(QtMessageSink* sink) {
    g_sink = sink;
}

void RegisterMessageOwner(MessageOwner owner, QWidget* widget) {
    if (g_sink != nullptr) {
        g_sink->registerOwner(owner, widget);
    }
}

void UnregisterMessageOwner(MessageOwner owner) {
    if (g_sink != nullptr) {
        g_sink->unregisterOwner(owner);
    }
}

void QtMessageSink::registerOwner(MessageOwner owner, QWidget* widget) {
    m_owners.insert(owner, widget);
}

void QtMessageSink::unregisterOwner(MessageOwner owner) {
    m_owners.remove(owner);
}

QWidget* QtMessageSink::widgetFor(MessageOwner owner) const {
    if (owner != nullptr) {
        const auto it = m_owners.constFind(owner);
        if (it != m_owners.constEnd() && !it->isNull()) {
            return it->data();
        }
    }
    return m_fallback.data();
}

MessageAnswer QtMessageSink::show(const Message& message) {
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (message.buttons) {
    case MessageButtons::Ok:
        buttons = QMessageBox::Ok;
        break;
    case MessageButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MessageButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    }
    QMessageBox box(iconOf(message.icon), QString::fromStdString(message.caption),
                    QString::fromStdString(message.text), buttons, widgetFor(message.owner));
    switch (ExecWindowModal(box)) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

} // namespace kelvra
