// SPDX-License-Identifier: MIT
#include "kelvra/supervisor/supervisor.h"

#include "kelvra/network/complex.h"
#include "kelvra/network/network.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/model_generation.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/trafo/trafo.h"
#include "kelvra/trafo/trafo_window.h"

#include <algorithm>
#include <cmath>

namespace kelvra {

namespace {

// Twenty degrees in radians: the widest spread of short-circuit angles that
// checkShortCircuitImpedances lets pass.
constexpr double kTwentyDegrees = 0.3490658503988659;
// Both comparisons allow this relative margin, so that a value exactly on its limit passes
// whatever the last rounding step of the products and the arc tangent made of it.
constexpr double kLimitMargin = 1.0 + 1e-9;

// Neither helper tests for null; the checks call them only for indices below the count that
// check() has cut down to present units.
const clTrafo& trafo(int i) {
    return *TrafoTable()[static_cast<std::size_t>(i)];
}
const clVantor& vantor(int i) {
    return *VantorTable()[static_cast<std::size_t>(i)];
}

// A unit counts only when both its transformer and its regulator exist.
bool unitPresent(int i) {
    return TrafoTable()[static_cast<std::size_t>(i)] != nullptr &&
           VantorTable()[static_cast<std::size_t>(i)] != nullptr;
}

} // namespace

// Result code 1. Stops at the first unit whose tap step times 0.6 exceeds its regulator's
// permissible deviation, and keeps that unit's index for the verdict text. Example: a tap step of
// 1.5 gives 0.9, so a deviation of 0.8 fails.
bool clSuperVisor::checkDeviationAgainstTapStep(int units) {
    for (int i = 0; i < units; ++i) {
        if (trafo(i).tapStep() * 0.6 > vantor(i).permissibleDeviation()) {
            m_state = Violated;
            m_resultCode = 1;
            m_unitIndex = i;
            return false;
        }
    }
    return true;
}

// Keeps a running minimum and maximum, so the test after each unit covers every pair seen so far.
// Code 2 when the smallest size is below 80 % of the largest (sizes 100 and 70: 80 > 70), code 3
// when the angles spread wider than twenty degrees. No unit index is recorded.
bool clSuperVisor::checkShortCircuitImpedances(int units) {
    double smallestSize = 1e12;
    double largestSize = 0.0;
    double smallestAngle = 1e12;
    double largestAngle = 0.0;
    for (int i = 0; i < units; ++i) {
        const double size = trafo(i).shortCircuitSize();
        const double angle = trafo(i).shortCircuitAngle();
        smallestSize = std::min(smallestSize, size);
        largestSize = std::max(largestSize, size);
        smallestAngle = std::min(smallestAngle, angle);
        largestAngle = std::max(largestAngle, angle);
        if (0.8 * largestSize > smallestSize * kLimitMargin) {
            m_state = Violated;
            m_resultCode = 2;
            return false;
        }
        if (std::fabs(largestAngle - smallestAngle) > kTwentyDegrees * kLimitMargin) {
            m_state = Violated;
            m_resultCode = 3;
            return false;
        }
    }
    return true;
}

// Result code 4. Programs 3 and 131 use the network's load impedance, with each component floored
// at 1e-6 before the magnitude. Programs 4 to 6 use the unit's own short-circuit reactance against
// limit p - 3, that is 1 to 3. Any other program keeps an impedance of 1e7 and a limit of 1000.
bool clSuperVisor::checkCirculatingCurrent(int units) {
    const double nominal = Globals().nominalVoltage();
    double loadImpedance = -1.0; // the same for every unit in d I: computed when first needed
    for (int i = 0; i < units; ++i) {
        const int p = vantor(i).parallelProgram();
        double z = 1e7;
        double limit = 1000.0;
        double re = 0.0;
        double im = 0.0;
        switch (p) {
        case 3:
        case 131:
            if (loadImpedance < 0.0) {
                GET_ZV(0, re, im);
                loadImpedance = Magnitude({std::max(re, 1e-6), std::max(im, 1e-6)});
            }
            z = loadImpedance;
            limit = vantor(i).permissibleCirculatingCurrent(0);
            break;
        case 4:
        case 5:
        case 6:
            // d Isin(p) [S], d Isin(p) and d cos(p): the unit's own short-circuit reactance,
            // against the limit of that program (methods 1, 2, 3).
            GET_ZKR(0, i, re, im);
            z = im;
            limit = vantor(i).permissibleCirculatingCurrent(p - 3);
            break;
        default:
            break;
        }
        // The circulating current that one tap step of difference would drive.
        const double current = (trafo(i).tapStep() / 100.0) * nominal / z;
        if (current * 0.6 > limit) {
            m_state = Violated;
            m_resultCode = 4;
            m_unitIndex = i;
            m_parallelProgram = p;
            return false;
        }
    }
    return true;
}

clSuperVisor::clSuperVisor() {
    VerdictOrPanelsChanged(); // a new supervisor's verdict replaces the old one's
}

// Compares the state and the result code before and after the check, so watchers hear of a verdict
// only when it changes, not on steps that only rotate the checks.
void clSuperVisor::Check(bool& flashStarted) {
    const int state = m_state;
    const int resultCode = m_resultCode;
    check(flashStarted);
    if (m_state != state || m_resultCode != resultCode) {
        VerdictOrPanelsChanged();
    }
}

void clSuperVisor::check(bool& flashStarted) {
    // Without unit 0 the step does nothing: flashStarted keeps the caller's value and the rotation
    // does not move.
    if (!unitPresent(0)) {
        return;
    }
    flashStarted = false;
    m_previousState = m_state;
    // Never look past the units that exist, whatever TrafoAnz says for a moment.
    int units = std::clamp(Globals().trafoCount(), 0, 10);
    // The count is cut again at the first missing unit, so the checks only see an unbroken run of
    // present units from 0.
    for (int i = 0; i < units; ++i) {
        if (!unitPresent(i)) {
            units = i;
            break;
        }
    }
    bool passed = true;
    // One check per step, in the order 0, 1, 2. A failed check leaves m_nextCheck where it is, so
    // the same check runs again on every step until it passes.
    switch (m_nextCheck) {
    case 0:
        passed = checkDeviationAgainstTapStep(units);
        break;
    case 1:
        passed = checkShortCircuitImpedances(units);
        break;
    default:
        passed = checkCirculatingCurrent(units);
        break;
    }
    if (!passed) {
        return;
    }
    m_nextCheck = m_nextCheck >= 2 ? 0 : m_nextCheck + 1;
    m_state = AtRest;
    m_resultCode = 0;
    // After a pass the verdict is AtRest, unless any regulator's display state is other than 22;
    // then it is Unrest.
    for (int i = 0; i < units; ++i) {
        if (VantorTable()[static_cast<std::size_t>(i)]->displayState() != 22) {
            m_state = Unrest;
        }
    }
    // Only the step from Unrest to AtRest starts the flash; the window model then arms a
    // one-second timer whose handler calls EndFlash.
    if (m_state == AtRest && m_previousState == Unrest) {
        m_flash = 1;
        m_repaint = 1;
        flashStarted = true;
    }
}

// A pending repaint flag is consumed once. Otherwise a repaint is due while the state differs from
// the state before the last check.
bool clSuperVisor::NeedsRepaint() {
    if (m_repaint == 1) {
        m_repaint = 0;
        return true;
    }
    return m_state != m_previousState;
}

void clSuperVisor::EndFlash() {
    m_flash = 0;
    m_repaint = 1;
}

// The laughing face (158) shows only during a flash at rest; Undecided and Unrest both show the
// smiling face.
int clSuperVisor::FaceBitmap() const {
    switch (m_state) {
    case AtRest:
        return m_flash == 1 ? 158 : 157;
    case Violated:
        return 156;
    default:
        return 157;
    }
}

std::string SupervisorVerdictText(int resultCode, int unitIndex, int parallelProgram) {
    // Looked up as 2000 plus the result code in string group 4. Only codes 1 and 4 take arguments:
    // the unit letter (A for index 0), and for code 4 also the mode named by the low four bits of
    // the parallel program, so 131 and 3 give the same name.
    const char* text = GetString(static_cast<std::uint32_t>(2000 + resultCode), 4);
    const std::string letter(1, static_cast<char>('A' + unitIndex));
    if (resultCode == 1) {
        return FormatText(text, {letter});
    }
    if (resultCode == 4) {
        const char* mode = modeNameText(parallelProgram & 0x0F);
        return FormatText(text, {letter, mode != nullptr ? mode : ""});
    }
    return text; // shown exactly as stored, percent sign included
}

std::string clSuperVisor::VerdictText() const {
    return SupervisorVerdictText(m_resultCode, m_unitIndex, m_parallelProgram);
}

SuperVisorWindowModel::SuperVisorWindowModel(EventKernel& kernel)
    : m_kernel(kernel), m_supervisor(std::make_unique<clSuperVisor>()) {}

// The timer and the posted messages are dropped before the supervisor is replaced, so nothing
// meant for the old one reaches the new one. Every counter returns to its starting value.
void SuperVisorWindowModel::restart() {
    m_kernel.killTimer(*this, kFlashTimerId);
    m_kernel.forgetPosted(*this);
    m_supervisor = std::make_unique<clSuperVisor>();
    m_inputs = Inputs{};
    m_quietSteps = 0;
    m_quietStepsAdvance = false;
    m_checkedSteps = 0;
    m_skippedSteps = 0;
}

SuperVisorWindowModel::~SuperVisorWindowModel() {
    m_kernel.killTimer(*this, kFlashTimerId);
    m_kernel.forgetPosted(*this);
}

// Three generation counters; while all three equal the stored ones, nothing the checks read has
// changed.
SuperVisorWindowModel::Inputs SuperVisorWindowModel::currentInputs() {
    return {ModelGeneration(), NetworkInputGeneration(), NetworkSolvedGeneration()};
}

// Only CMD_CHECK is handled. Once a whole rotation of three steps ran quietly on unchanged inputs,
// later steps are skipped: only the rotation moves, as it did on the quiet steps. Otherwise the
// real check runs, and it asks for a repaint and arms the flash timer as needed.
int SuperVisorWindowModel::command(int code) {
    if (code != CMD_CHECK) {
        return 0;
    }
    const Inputs inputs = currentInputs();
    if (inputs == m_inputs && m_quietSteps >= kRotation) {
        m_supervisor->SkipQuietStep(m_quietStepsAdvance);
        ++m_skippedSteps;
        return 0;
    }
    ++m_checkedSteps;
    const clSuperVisor::Outcome before = m_supervisor->outcome();
    const int checkBefore = m_supervisor->nextCheck();
    bool flashStarted = false;
    m_supervisor->Check(flashStarted);
    const bool repaint = m_supervisor->NeedsRepaint();
    if (repaint) {
        requestRepaint();
    }
    if (flashStarted) {
        m_kernel.setTimer(*this, kFlashTimerId, 1000, false, TimerPriority::SupervisorFlash);
    }
    const bool advanced = m_supervisor->nextCheck() != checkBefore;
    const bool quiet = !repaint && !flashStarted && m_supervisor->outcome() == before;
    // The quiet run restarts on any visible change, on new inputs, or when this step moved the
    // rotation differently from the earlier quiet steps, since a skip repeats a single behaviour.
    // Example: check 0 passes quietly and advances, then check 1 keeps failing and does not
    // advance, so the run resets.
    if (!quiet || inputs != m_inputs || (m_quietSteps > 0 && advanced != m_quietStepsAdvance)) {
        m_quietSteps = 0;
    }
    m_inputs = inputs;
    if (quiet) {
        ++m_quietSteps;
        m_quietStepsAdvance = advanced;
    }
    return 0;
}

void SuperVisorWindowModel::idleSteps(int count) {
    while (count > 0) {
        // A skipped step changes neither the inputs nor the count of quiet steps, so once one
        // step of the batch is skipped, so is every one after it.
        if (m_quietSteps >= kRotation && currentInputs() == m_inputs) {
            m_supervisor->SkipQuietSteps(m_quietStepsAdvance, count);
            m_skippedSteps += count;
            return;
        }
        command(CMD_CHECK);
        --count;
    }
}

// The next idle step after the flash must run a real check; it is not skipped.
void SuperVisorWindowModel::timer(int) {
    m_quietSteps = 0; // the flash ends: the next step must run
    m_supervisor->EndFlash();
    if (m_supervisor->NeedsRepaint()) {
        requestRepaint();
    }
    m_kernel.killTimer(*this, kFlashTimerId);
}

// The box names the model as its owner, and the view registers the model as a message owner.
void SuperVisorWindowModel::click() {
    showMessage({"Supervisor", m_supervisor->VerdictText(), MessageIcon::Information,
                 MessageButtons::Ok, this});
}

} // namespace kelvra
