// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/window_model.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvra {

// The explanation of a verdict, in the current language: the text of the result code, for code 1
// with the regulator's letter (A + unit index), for code 4 also with its parallel program's name.
std::string SupervisorVerdictText(int resultCode, int unitIndex, int parallelProgram);

// Judges in idle time whether the settings of the transformers and regulators can work
// together, and whether every regulator has come to rest.
class clSuperVisor {
public:
    enum State { Undecided = 0, AtRest = 1, Violated = 3, Unrest = 4 };

    clSuperVisor();

    // One idle step: runs one of the three rotating checks. flashStarted becomes true only
    // when this step ends a period of unrest.
    void Check(bool& flashStarted);
    bool NeedsRepaint();
    void EndFlash();

    // The explanation shown on a click, in the current language.
    std::string VerdictText() const;
    // Which face to show: 156 sad, 157 smiling, 158 laughing.
    int FaceBitmap() const;

    int state() const { return m_state; }
    int resultCode() const { return m_resultCode; }
    int unitIndex() const { return m_unitIndex; }
    int parallelProgram() const { return m_parallelProgram; }
    int flash() const { return m_flash; }
    int nextCheck() const { return m_nextCheck; }

    // Everything a step may change apart from the rotation of the checks.
    struct Outcome {
        int state, previousState, flash, repaint, unitIndex, parallelProgram, resultCode;
        bool operator==(const Outcome&) const = default;
    };
    Outcome outcome() const {
        return {m_state,     m_previousState,   m_flash,     m_repaint,
                m_unitIndex, m_parallelProgram, m_resultCode};
    }
    // Stands for a step that would change nothing but the rotation: it advances the rotation
    // as a passed check does, or leaves it at a check that keeps failing.
    void SkipQuietStep(bool advances) {
        if (advances) {
            m_nextCheck = m_nextCheck >= 2 ? 0 : m_nextCheck + 1;
        }
    }
    // As many such steps one after another.
    void SkipQuietSteps(bool advances, int count) {
        if (advances && count > 0) {
            m_nextCheck = (m_nextCheck + count) % 3;
        }
    }

private:
    // Check() without telling watchers of a changed verdict.
    void check(bool& flashStarted);
    bool checkDeviationAgainstTapStep(int units);
    bool checkShortCircuitImpedances(int units);
    bool checkCirculatingCurrent(int units);

    int m_state = Undecided;
    int m_previousState = Undecided;
    int m_flash = 0;
    int m_repaint = 1;
    int m_unitIndex = 0;
    int m_parallelProgram = 0;
    int m_nextCheck = 0;
    int m_resultCode = 0;
};

// What the supervisor window does apart from painting: a check on every idle step, the
// one-second flash, and the verdict box on a click.
class SuperVisorWindowModel final : public WindowModel {
public:
    explicit SuperVisorWindowModel(EventKernel& kernel);
    ~SuperVisorWindowModel() override;

    int command(int code) override;
    // As many idle steps (command(CMD_CHECK)) one after another, nothing else in between.
    void idleSteps(int count);
    void timer(int id) override;
    void click();
    // As the window was when it was created; its flash timer is gone with the kernel's.
    void restart();

    clSuperVisor& supervisor() { return *m_supervisor; }

    static constexpr int kFlashTimerId = 10;

    // How many idle steps ran the checks, and how many were known to change nothing and skipped.
    long checkedSteps() const { return m_checkedSteps; }
    long skippedSteps() const { return m_skippedSteps; }

private:
    // What the checks read: the model's parameter sets, display states and units, and the
    // network's load and short-circuit impedances.
    struct Inputs {
        std::uint64_t model = 0, networkInput = 0, networkSolved = 0;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs currentInputs();
    // The steps of one rotation of the checks.
    static constexpr int kRotation = 3;

    EventKernel& m_kernel;
    std::unique_ptr<clSuperVisor> m_supervisor;
    // The supervisor has settled when a whole rotation of checks ran on the same inputs and
    // changed nothing but the rotation: every further step on those inputs would do the same.
    Inputs m_inputs;
    int m_quietSteps = 0;
    bool m_quietStepsAdvance = false;
    long m_checkedSteps = 0;
    long m_skippedSteps = 0;
};

} // namespace kelvra
