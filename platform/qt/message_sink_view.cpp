// SPDX-License-Identifier: MIT
#include "platform/qt/message_sink_view.h"

#include "platform/qt/window_modal_view.h"

#include <QAbstractButton>
#include <QApplication>

#include <utility>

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

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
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

QtMessageSink::QtMessageSink(MessageBoxStyle style) : m_style(std::move(style)) {}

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
    if (m_style.activeWindowFirst) {
        if (QWidget* active = QApplication::activeWindow()) {
            return active;
        }
    }
    return m_fallback.data();
}

std::unique_ptr<QMessageBox> QtMessageSink::makeBox(const Message& message) const {
    auto box = std::make_unique<QMessageBox>(
        iconOf(message.icon), QString::fromStdString(message.caption),
        QString::fromStdString(message.text), buttonsOf(message.buttons), widgetFor(message.owner));
    if (m_style.buttonText) {
        for (QAbstractButton* button : box->buttons()) {
            const QString text = m_style.buttonText(box->standardButton(button));
            if (!text.isEmpty()) {
                button->setText(text);
            }
        }
    }
    return box;
}

MessageAnswer QtMessageSink::answerOf(int result, MessageButtons buttons) {
    switch (result) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

MessageAnswer QtMessageSink::show(const Message& message) {
    std::unique_ptr<QMessageBox> box = makeBox(message);
    const QPointer<QMessageBox> alive(box.get());
    const int result = ExecWindowModal(*box);
    if (alive.isNull()) {
        // Its parent window was closed meanwhile and took the box with it.
        static_cast<void>(box.release());
    }
    return answerOf(result, message.buttons);
}

} // namespace kelvra
