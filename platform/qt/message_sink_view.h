#pragma once

#include "platform/core/message_sink.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace kelvra {

// Shows the core's messages as QMessageBox. Core objects name their window by their own
// address; views register which widget stands for which address.
class QtMessageSink final : public MessageSink {
public:
    QtMessageSink() = default;
    MessageAnswer show(const Message& message) override;

    void registerOwner(MessageOwner owner, QWidget* widget);
    void unregisterOwner(MessageOwner owner);
    QWidget* widgetFor(MessageOwner owner) const;
    // Used for boxes whose owner is unknown (or none) once a main window exists.
    void setFallbackParent(QWidget* widget) { m_fallback = widget; }

private:
    QHash<MessageOwner, QPointer<QWidget>> m_owners;
    QPointer<QWidget> m_fallback;
};

// The sink installed by the program, or null (tests and kelvra-sim use their own).
QtMessageSink* qtMessageSink();
void setQtMessageSink(QtMessageSink* sink);

// Registers a widget as the owner for a core object while both live.
void RegisterMessageOwner(MessageOwner owner, QWidget* widget);
void UnregisterMessageOwner(MessageOwner owner);

} // namespace kelvra
