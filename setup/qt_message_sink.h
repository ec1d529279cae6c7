#pragma once

#include "platform/core/message_sink.h"

namespace setup {

// Shows the core's messages as modal message boxes over the active window.
class QtMessageSink final : public kelvra::MessageSink {
public:
    kelvra::MessageAnswer show(const kelvra::Message& message) override;
};

} // namespace setup
