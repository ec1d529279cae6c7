// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFont;
class QSize;

#include <functional>
#include <memory>

namespace kelvra {

// What sets one program's boxes apart from another's; the boxes themselves are the same.
struct MessageBoxStyle {
    // The text of a standard button in the program's language; an empty text, or no function,
    // keeps Qt's own label.
    std::function<QString(QMessageBox::StandardButton)> buttonText;
    // A box whose owner is unknown centres on the active window first, then on the fallback
    // parent. The installer's boxes follow the dialog the user is working in; Kelvra's
    // ownerless boxes stay with the main window, so that one over the help window does not
    // leave the main window usable.
    bool activeWindowFirst = false;
};

// A message's text as a box shows it within a screen's available area: a word (a path, mostly)
// too wide for one line of the box keeps its beginning and end around an ellipsis, and a text
// that would still run off the screen keeps its first and last lines. Whatever is shortened, the
// box's details hold in full.
struct FittedMessageText {
    QString text;
    bool shortened = false;
};
FittedMessageText FitMessageText(const QString& text, const QFont& font, const QSize& available);

// Shows the core's messages as QMessageBox, modal to the windows of the box's parent. Core
// objects name their window by their own address; views register which widget stands for which
// address.
class QtMessageSink final : public MessageSink {
public:
    explicit QtMessageSink(MessageBoxStyle style = {});
    MessageAnswer show(const Message& message) override;

    // The box show() runs: parent, caption, text, icon and labelled buttons. Tests look at it
    // here, as they must not run it.
    std::unique_ptr<QMessageBox> makeBox(const Message& message) const;
    // The answer to a box by the value its exec() returned; a box closed without a button
    // answers No to a question and Ok otherwise.
    static MessageAnswer answerOf(int result, MessageButtons buttons);

    void registerOwner(MessageOwner owner, QWidget* widget);
    void unregisterOwner(MessageOwner owner);
    // The parent of a box for the owner: its registered widget, else (with activeWindowFirst)
    // the active window, else the fallback parent; null when none of them exists.
    QWidget* widgetFor(MessageOwner owner) const;
    // Used for boxes whose owner is unknown (or none) once a main window exists.
    void setFallbackParent(QWidget* widget) { m_fallback = widget; }

private:
    MessageBoxStyle m_style;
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
