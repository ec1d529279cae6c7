// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <string>
#include <vector>

namespace kelvra::test {

// Installs itself as the message sink for its lifetime and keeps every message shown.
class RecordingSink final : public MessageSink {
public:
    RecordingSink() { setMessageSink(this); }
    ~RecordingSink() override { setMessageSink(nullptr); }
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    MessageAnswer show(const Message& message) override {
        messages.push_back(message);
        return answer;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Message& m : messages) {
            out.push_back(m.text);
        }
        return out;
    }

    void clear() { messages.clear(); }

    std::vector<Message> messages;
    MessageAnswer answer = MessageAnswer::Ok;
};

} // namespace kelvra::test
