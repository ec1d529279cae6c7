// SPDX-License-Identifier: MIT
#pragma once

#include "setup/script_interpreter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace setup::test {

// Stands in for the frame window: answers the path dialog from a script of answers and records
// what the interpreter asks of the window.
class FakeFrame final : public InstallerFrame {
public:
    bool askDestPath(std::string& path) override {
        offeredPaths.push_back(path);
        if (!pathAnswer) {
            return false;
        }
        path = *pathAnswer;
        return true;
    }
    void showCopyProgress() override {
        progressShown = true;
        ++progressShownCount;
    }
    void hideCopyProgress() override { progressShown = false; }
    bool isCopyProgressShown() const override { return progressShown; }
    void setCopyProgress(int percent) override { percents.push_back(percent); }
    void quitApplication() override { ++quitCount; }

    std::optional<std::string> pathAnswer; // nullopt: the user cancels
    std::vector<std::string> offeredPaths;
    bool progressShown = false;
    int progressShownCount = 0;
    std::vector<int> percents;
    int quitCount = 0;
};

// A script given as lines.
inline ScriptSource lines(std::vector<std::string> script) {
    return [script = std::move(script)](std::size_t n) -> const char* {
        return n < script.size() ? script[n].c_str() : nullptr;
    };
}

// Ticks until the interpreter stands still or a limit of ticks is reached; returns the ticks.
inline int runToIdle(ScriptInterpreter& interpreter, int limit = 100000) {
    int ticks = 0;
    while (interpreter.state() != InterpreterState::Idle && ticks < limit) {
        interpreter.tick();
        ++ticks;
    }
    return ticks;
}

} // namespace setup::test
