// SPDX-License-Identifier: MIT
#include "platform/core/message_sink.h"

#include "tests/support/recording_sink.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra {
namespace {

// A sink that only collects, for the default's place (RecordingSink installs itself instead).
class CaptionCollector final : public MessageSink {
public:
    MessageAnswer show(const Message& message) override {
        captions.push_back(message.caption);
        return MessageAnswer::No;
    }
    std::vector<std::string> captions;
};

// Each test puts the test program's default sink back, whatever it replaced.
class MessageSinkTest : public ::testing::Test {
protected:
    void TearDown() override {
        setMessageSink(nullptr);
        setDefaultMessageSink(m_programDefault);
    }

private:
    MessageSink* m_programDefault = &messageSink();
};

Message box(const char* caption, MessageButtons buttons = MessageButtons::Ok) {
    return {caption, "line one\nline two", MessageIcon::Exclamation, buttons, nullptr};
}

TEST_F(MessageSinkTest, AnUninstalledSinkFallsBackToTheReplacedDefault) {
    CaptionCollector fallback;
    setDefaultMessageSink(&fallback);
    EXPECT_EQ(showMessage(box("first")), MessageAnswer::No);
    {
        test::RecordingSink recording;
        showMessage(box("recorded"));
        EXPECT_EQ(recording.messages.size(), 1u);
    }
    showMessage(box("after"));
    EXPECT_EQ(fallback.captions, (std::vector<std::string>{"first", "after"}));
}

TEST_F(MessageSinkTest, NullDefaultBringsBackStandardErrorWithTheUsualAnswers) {
    CaptionCollector fallback;
    setDefaultMessageSink(&fallback);
    setDefaultMessageSink(nullptr);
    ::testing::internal::CaptureStderr();
    const MessageAnswer ok = showMessage(box("Kelvra"));
    const MessageAnswer yes = showMessage(box("Ask", MessageButtons::YesNo));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, MessageAnswer::Ok);
    EXPECT_EQ(yes, MessageAnswer::Yes);
    EXPECT_EQ(printed, "[Kelvra] line one\\nline two\n[Ask] line one\\nline two\n");
    EXPECT_TRUE(fallback.captions.empty());
}

// The test programs' own main puts a sink in the default's place that fails the running test,
// so a box that a test did not ask for cannot pass unnoticed.
TEST(UnexpectedBoxes, FailTheTestThatShowsThem) {
    EXPECT_NONFATAL_FAILURE(showInternalError("Kelvra", "Something\nwent wrong"),
                            "Unexpected message box [Kelvra] Something\nwent wrong");
}

TEST(UnexpectedBoxes, StillFailAfterATestsOwnSinkIsGone) {
    {
        test::RecordingSink recording;
        showInternalError("Expected", "caught by the test");
        EXPECT_EQ(recording.texts(), std::vector<std::string>{"caught by the test"});
    }
    EXPECT_NONFATAL_FAILURE(showInternalError("Later", "nobody waits for this"),
                            "Unexpected message box [Later] nobody waits for this");
}

TEST(UnexpectedBoxes, AreAnsweredAsTheStandardErrorSinkAnswers) {
    static MessageAnswer answer = MessageAnswer::No;
    EXPECT_NONFATAL_FAILURE(answer = showMessage(box("Ask", MessageButtons::YesNo)), "[Ask]");
    EXPECT_EQ(answer, MessageAnswer::Yes);
}

} // namespace
} // namespace kelvra
