// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/channel.h"
#include "kelvra/network/command_target.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/strings.h"
#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace kelvra::test {

// Stands in for a regulator window: it only has to be a distinct receiver.
struct DummyWindow final : CommandTarget {
    int command(int) override { return 0; }
};

struct PostedCommand {
    const CommandTarget* target;
    int code;
    bool operator==(const PostedCommand&) const = default;
};

// Keeps what was posted instead of delivering it, so a test sees order and receivers.
struct RecordingQueue final : CommandQueue {
    void post(CommandTarget& target, int code) override { posted.push_back({&target, code}); }
    std::vector<PostedCommand> posted;
};

// A zeroed channel, a recording queue and sink, English texts and the global settings at
// their start values, all restored afterwards.
class RegulatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ChannelInit();
        setCommandQueue(&queue);
        ResetGlobalSettings();
        LanguageIndex = 1;
    }
    void TearDown() override {
        setCommandQueue(nullptr);
        ResetGlobalSettings();
        LanguageIndex = 0;
        ChannelInit();
    }

    // What the transformer of unit i publishes: voltage (V of the 100 V secondary, angle 0)
    // and secondary current with its phase relative to the voltage (rad).
    static void measure(int i, double voltage, double current = 0.0, double phase = 0.0) {
        SET_VOLTAGE(i, voltage, 0.0);
        SET_CURRENT(i, current * std::cos(phase), current * std::sin(phase));
    }

    // What another regulator j published at its last tick.
    void publishOther(int j, double primaryCurrent, double phase, double ratedPower = 1e6) {
        SET_PRESENT(j, &windows[static_cast<std::size_t>(j)], 1);
        SET_VOLTAGE(j, 100.0, 0.0);
        SET_CURRENT_PRIMARY(j, primaryCurrent, phase);
        SET_NOM_POWER(j, ratedPower);
    }

    CommandTarget* window(int j) { return &windows[static_cast<std::size_t>(j)]; }

    RecordingSink sink;
    RecordingQueue queue;
    std::array<DummyWindow, kRegulatorSlots> windows;
};

} // namespace kelvra::test
