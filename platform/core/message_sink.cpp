// SPDX-License-Identifier: MIT
#include "platform/core/message_sink.h"

#include <cstdio>

namespace kelvra {

namespace {

// Each LF becomes the two characters \n and each CR is dropped, so "a\r\nb" turns into a,
// backslash, n, b, and the printed message stays on one line.
std::string escapeLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

class StderrSink final : public MessageSink {
public:
    MessageAnswer show(const Message& message) override {
        std::fprintf(stderr, "%s\n", messageLine(message).c_str());
        std::fflush(stderr);
        // With nobody to ask, it gives the affirmative answer: Yes for YesNo, Ok for Ok and
        // OkCancel alike.
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
};

StderrSink g_stderrSink;
MessageSink* g_defaultSink = &g_stderrSink;
// Null means no sink is installed, and messageSink() then falls back to g_defaultSink.
MessageSink* g_sink = nullptr;

} // namespace

void setMessageSink(MessageSink* sink) {
    g_sink = sink;
}

MessageSink& messageSink() {
    return g_sink != nullptr ? *g_sink : *g_defaultSink;
}

void setDefaultMessageSink(MessageSink* sink) {
    // Null restores the standard-error sink, so g_defaultSink is never null.
    g_defaultSink = sink != nullptr ? sink : &g_stderrSink;
}

MessageAnswer showMessage(const Message& message) {
    return messageSink().show(message);
}

std::string messageLine(const Message& message) {
    // As printf's %s would: a caption or text ends at a NUL.
    return "[" + std::string(message.caption.c_str()) + "] " +
           escapeLineBreaks(std::string(message.text.c_str()));
}

void showInternalError(const std::string& caption, const std::string& text) {
    showMessage({caption, text, MessageIcon::Exclamation, MessageButtons::Ok, nullptr});
}

} // namespace kelvra
