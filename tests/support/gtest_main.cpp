// SPDX-License-Identifier: MIT
// The main of every GoogleTest program. Core code shows its boxes through the message sink; a
// test that expects one installs a RecordingSink and checks it. Any other box is a fault the
// test would otherwise only print to standard error, so it fails the test that showed it.
#include "tests/support/unexpected_box.h"

#include <gtest/gtest.h>

namespace {

class UnexpectedBoxFails final : public kelvra::MessageSink {
public:
    kelvra::MessageAnswer show(const kelvra::Message& message) override {
        ADD_FAILURE() << kelvra::test::describeUnexpectedBox(message);
        return kelvra::test::defaultAnswer(message);
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    UnexpectedBoxFails sink;
    kelvra::setDefaultMessageSink(&sink);
    const int result = RUN_ALL_TESTS();
    kelvra::setDefaultMessageSink(nullptr);
    return result;
}
