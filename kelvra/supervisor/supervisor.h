#pragma once

#include "kelvra/network/window_model.h"

#include <memory>
#include <string>

namespace kelvra {

// Judges in idle time whether the settings of the transformers and regulators can work
// together, and whether every regulator has come to rest.
class clSuperVisor {
public:
    enum State { Undecided = 0, AtRest = 1, Violated = 3, Unrest = 4 };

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
    int flash() const { return m_flash; }
    int nextCheck() const { return m_nextCheck; }

private:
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

    int command(int code, const void* argument = nullptr) override;
    void timer(int id) override;
    void click();

    clSuperVisor& supervisor() { return *m_supervisor; }

    static constexpr int kFlashTimerId = 10;

private:
    EventKernel& m_kernel;
    std::unique_ptr<clSuperVisor> m_supervisor;
};

} // namespace kelvra
