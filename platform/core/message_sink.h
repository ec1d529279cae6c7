// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace kelvra {

// The icons and button sets of the system's message boxes.
enum class MessageIcon { None, Stop, Exclamation, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Identifies the window that owns a box; null means "no owner". Core objects pass their own
// address (or the address of the object standing for their window); views map it to a widget.
using MessageOwner = const void*;

struct Message {
    std::string caption; // UTF-8
    std::string text;    // UTF-8, '\n' for line breaks
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageOwner owner = nullptr;
};

// Everything the core wants the user to see goes through one sink: the GUI shows a
// QMessageBox, kelvra-sim prints a line, tests record. The sink answers like the box would.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual MessageAnswer show(const Message& message) = 0;
};

// Installs the sink used by showMessage; nullptr restores the default sink, which writes
// "[CAPTION] TEXT" to standard error and answers Ok (or Yes).
void setMessageSink(MessageSink* sink);
MessageSink& messageSink();

// Replaces the default sink itself, so that every later setMessageSink(nullptr) falls back to
// it; nullptr brings back the standard-error sink. The test programs put a sink here that fails
// the running test, so that a box nobody expected cannot pass unnoticed even after a test's own
// sink has gone.
void setDefaultMessageSink(MessageSink* sink);

MessageAnswer showMessage(const Message& message);

// The line the standard-error sink prints for a message, without its line break:
// "[CAPTION] TEXT" with every line break of the text written as the two characters \n.
std::string messageLine(const Message& message);

// Convenience for the internal error boxes: no owner, exclamation icon, OK button.
void showInternalError(const std::string& caption, const std::string& text);

} // namespace kelvra
