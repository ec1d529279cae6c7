// SPDX-License-Identifier: MIT
#include "kelvra/network/channel.h"

#include "kelvra/network/complex.h"

#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelvra {
namespace {

// Records each command code in arrival order and returns 0, so a test can tell a command that was
// delivered from one that was only posted.
struct Target final : CommandTarget {
    int command(int code) override {
        received.push_back(code);
        return 0;
    }
    std::vector<int> received;
};

// Stores each (target, code) pair and never calls the target, so a test can see what was posted
// while the target's own record stays empty.
struct ImmediateQueue final : CommandQueue {
    void post(CommandTarget& target, int code) override { posted.emplace_back(&target, code); }
    std::vector<std::pair<CommandTarget*, int>> posted;
};

class ChannelTest : public ::testing::Test {
protected:
    // Each test starts from ChannelInit and sends QUEUE_COMMAND to this recording queue. TearDown
    // removes the pointer because the queue is a fixture member that is destroyed with the test.
    void SetUp() override {
        ChannelInit();
        setCommandQueue(&queue);
    }
    void TearDown() override { setCommandQueue(nullptr); }
    // Collects the messages that out-of-range calls report; the RegID test clears it and reads it
    // once per case.
    test::RecordingSink sink;
    ImmediateQueue queue;
};

// Requests are flags, not counts. Two INC_REQ on record 3 give one IS_INC of 1, the next read
// gives 0, and IS_DEC stays 0. On record 4 both flags are held side by side.
TEST_F(ChannelTest, RequestsAreFlagsConsumedOnce) {
    INC_REQ(3);
    INC_REQ(3);
    EXPECT_EQ(IS_DEC(3), 0);
    EXPECT_EQ(IS_INC(3), 1);
    EXPECT_EQ(IS_INC(3), 0);
    DEC_REQ(4);
    INC_REQ(4);
    EXPECT_EQ(IS_DEC(4), 1);
    EXPECT_EQ(IS_INC(4), 1);
}

TEST_F(ChannelTest, CurrentPhaseIsRelativeToTheVoltage) {
    SET_VOLTAGE(0, 0, 100);
    double u = 0;
    GET_VOLTAGE(0, u);
    EXPECT_DOUBLE_EQ(u, 100);
    SET_CURRENT(0, 1, 0);
    double i = 0, phase = 0;
    GET_CURRENT(0, i, phase);
    EXPECT_DOUBLE_EQ(i, 1);
    EXPECT_DOUBLE_EQ(phase, -kPi / 2);

    // The primary form keeps the secondary magnitude and shares the angle.
    SET_CURRENT_PRIMARY(0, 400, -0.3);
    GET_CURRENT_PRIMARY(0, i, phase);
    EXPECT_DOUBLE_EQ(i, 400);
    EXPECT_DOUBLE_EQ(phase, -0.3);
    GET_CURRENT(0, i, phase);
    EXPECT_DOUBLE_EQ(i, 1);
    EXPECT_DOUBLE_EQ(phase, -0.3);
}

TEST_F(ChannelTest, PresentFlagControlsWhoReceivesQueuedCommands) {
    Target window;
    SET_PRESENT(2, &window, 1);
    EXPECT_EQ(GET_PRESENT(2), 1);
    QUEUE_COMMAND(2, 211);
    ASSERT_EQ(queue.posted.size(), 1u);
    EXPECT_EQ(queue.posted[0].first, &window);
    EXPECT_EQ(queue.posted[0].second, 211);
    EXPECT_TRUE(window.received.empty()); // posted, not sent

    SET_PRESENT(2, &window, 0);
    EXPECT_EQ(GET_PRESENT(2), 0);
    // With the present flag at 0 nothing is posted, so the queue still holds only the first
    // command.
    QUEUE_COMMAND(2, 211);
    EXPECT_EQ(queue.posted.size(), 1u);
}

// Clearing record 5 drops both pending requests and zeroes what was published for it, so the
// getters read 0 instead of the -1 that value starts from.
TEST_F(ChannelTest, ClearedRecordForgetsRequestsAndPublishedValues) {
    INC_REQ(5);
    DEC_REQ(5);
    SET_NOM_POWER(5, 1e6);
    SET_CURRENT_PRIMARY(5, 100, 0);
    ClearRegulatorRecord(5);
    EXPECT_EQ(IS_INC(5), 0);
    EXPECT_EQ(IS_DEC(5), 0);
    double value = -1, phase = 0;
    GET_NOM_POWER(5, value);
    EXPECT_EQ(value, 0);
    GET_CURRENT_PRIMARY(5, value, phase);
    EXPECT_EQ(value, 0);
}

// Each case makes one call with a RegID of -1 or 10 and must produce exactly one Stop message with
// the fixed caption. The primary-current calls report under the names SET_CURRENT and GET_CURRENT.
TEST_F(ChannelTest, BadRegIdIsReportedWithTheFunctionName) {
    struct Case {
        const char* expected;
        void (*call)();
    } cases[] = {
        {"SET_VOLTAGE: RegID out of range", [] { SET_VOLTAGE(10, 1, 1); }},
        {"IS_DEC: RegID out of range", [] { EXPECT_EQ(IS_DEC(-1), 0); }},
        {"IS_INC: RegID out of range", [] { EXPECT_EQ(IS_INC(10), 0); }},
        {"SET_CURRENT: RegID out of range", [] { SET_CURRENT_PRIMARY(10, 1, 1); }},
        {"GET_CURRENT: RegID out of range",
         [] {
             double a, b;
             GET_CURRENT_PRIMARY(10, a, b);
         }},
        {"GET_TAP_POS: RegID out of range",
         [] {
             double a;
             GET_TAP_POS(10, a);
         }},
        {"QUEUE_COMMAND: RegID out of range", [] { QUEUE_COMMAND(10, 211); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        sink.clear();
        c.call();
        EXPECT_EQ(sink.messages.size(), 1u);
        // Reading messages[0] after a failed count check could index an empty vector, so the case
        // stops here.
        if (sink.messages.size() != 1u) {
            continue;
        }
        EXPECT_EQ(sink.messages[0].text, c.expected);
        EXPECT_EQ(sink.messages[0].caption, "Vantor Pipe");
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Stop);
    }
    // An out-of-range GET_TAP_POS reports the error but leaves its output untouched, so value
    // keeps 42.
    double value = 42;
    GET_TAP_POS(10, value);
    EXPECT_EQ(value, 42);
}

} // namespace
} // namespace kelvra
