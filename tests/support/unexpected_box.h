// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"

#include <string>

namespace kelvra::test {

// What a test program reports for a box that no test asked for: enough to find the code that
// showed it without running the test again.
inline std::string describeUnexpectedBox(const Message& message) {
    return "Unexpected message box [" + message.caption + "] " + message.text;
}

// The answer of the standard-error sink, so that the code goes on as it would outside the tests
// and one unexpected box does not hide the faults after it.
inline MessageAnswer defaultAnswer(const Message& message) {
    return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

} // namespace kelvra::test
