// SPDX-License-Identifier: MIT
#pragma once

namespace kelvra {

// Something that takes the system's window command codes (a regulator window, a
// transformer window, ...). Posted commands reach it through the event kernel's queue. A
// command carries nothing but its code: what needs data (a file to read, say) is a typed call.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Returns the command's result (0 when the command has none).
    virtual int command(int code) = 0;
};

// The queue behind posted commands. The event kernel implements it; the exchange channel
// and the regulators post through it without knowing who drains it.
class CommandQueue {
public:
    virtual ~CommandQueue() = default;
    virtual void post(CommandTarget& target, int code) = 0;
};

// The queue that posted commands go to; none installed means posted commands are dropped.
void setCommandQueue(CommandQueue* queue);
CommandQueue* commandQueue();

} // namespace kelvra
