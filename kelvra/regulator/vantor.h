// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/model_generation.h"

#include "kelvra/network/command_target.h"
#include "kelvra/params/parameter_set.h"
#include "kelvra/regulator/parallel_programs.h"

#include <array>
#include <cstdint>
#include <string>

namespace kelvra {

// Variable ids of a regulator's parameter set, named after their keys.
inline constexpr std::uint32_t kVarRegKennung = 501;
inline constexpr std::uint32_t kVarRegSollwert = 301;
inline constexpr std::uint32_t kVarRegRegelabw = 302;
inline constexpr std::uint32_t kVarRegZeitfaktor = 304;
inline constexpr std::uint32_t kVarRegPNenn = 309;
inline constexpr std::uint32_t kVarRegISteilheit = 1001;
inline constexpr std::uint32_t kVarRegILimit = 1002;
inline constexpr std::uint32_t kVarRegLDC_R = 1005;
inline constexpr std::uint32_t kVarRegLDC_X = 1006;
inline constexpr std::uint32_t kVarRegIkrDI = 2001;
inline constexpr std::uint32_t kVarRegBgDI = 2003;
inline constexpr std::uint32_t kVarRegIkrDS = 2021;
inline constexpr std::uint32_t kVarRegBgDS = 2023;
inline constexpr std::uint32_t kVarRegIkrDIsin = 2031;
inline constexpr std::uint32_t kVarRegBgDIsin = 2033;
inline constexpr std::uint32_t kVarRegStDcos = 2041;
inline constexpr std::uint32_t kVarRegBgDcos = 2043;
inline constexpr std::uint32_t kVarRegNetzCos = 2044;
inline constexpr std::uint32_t kVarRegIAngle = 2047;
inline constexpr std::uint32_t kVarRegZeitverhalten = 303;
inline constexpr std::uint32_t kVarRegStromPrg = 305;
inline constexpr std::uint32_t kVarRegParaPrg = 306;
inline constexpr std::uint32_t kVarRegknI = 401;
inline constexpr std::uint32_t kVarRegIRange = 404;

// Display states of a regulator, as its panel and text line show them.
inline constexpr int kDisplayCreated = 16;
inline constexpr int kDisplayRaise = 17;
inline constexpr int kDisplayLower = 18;
inline constexpr int kDisplayRaiseUnderVoltage = 19;
inline constexpr int kDisplayLowerOverVoltage = 20;
inline constexpr int kDisplayOutsideBand = 21;
inline constexpr int kDisplayInsideBand = 22;
// A raise or lower refused because the tap changer stands at its highest or lowest tap.
inline constexpr int kDisplayEndPositionHigh = 23;
inline constexpr int kDisplayEndPositionLow = 24;

// Time behaviours (variable 303) and kinds of current influence (variable 305).
inline constexpr int kTimeDutKonst = 0;
inline constexpr int kTimeLintor = 1;
inline constexpr int kTimeLinear = 2;
inline constexpr int kInfluenceNone = 0;
inline constexpr int kInfluenceApparent = 1;
inline constexpr int kInfluenceActive = 2;
inline constexpr int kInfluenceReactive = 3;
inline constexpr int kInfluenceLdc = 4;

// What one regulator step computed, term by term, exactly as the step used it. The step fills
// it in as it goes, so whoever explains the regulator shows its own numbers, never a second
// calculation that could disagree with it.
struct ControlStepTerms {
    enum class Outcome : std::uint8_t {
        None,            // no step yet
        Slave,           // a Slave does not regulate
        ProgramSwitched, // "d I" changed state: the step ended without a decision
        InsideBand,      // |x| < 1: the integrator was emptied
        Manual,          // outside the band, but manual: the integrator was emptied
        Integrating,     // outside the band, the integrator is filling
        Request          // the integrator reached 1: a command was requested
    };
    Outcome outcome = Outcome::None;
    long number = 0;         // steps so far, this one included: tells a new step from the last
    double voltage = 0.0;    // measured, V of the 100 V secondary (= %)
    double setpoint = 0.0;   // V
    double band = 0.0;       // half-width of the band, V
    int influenceKind = 0;   // variable 305 at the step
    double influence = 0.0;  // V the current influence or LDC took off the deviation
    double parallel = 0.0;   // the parallel program's correction, bands
    double x = 0.0;          // the corrected deviation, bands; positive: too high
    double increment = 0.0;  // what this step added to the integrator
    double integrator = 0.0; // after adding, before a command emptied it
};

// The mode name of a parallel program 0..6 without any message; nullptr for other values.
const char* GetModeNameText(int mode);

// One simulated Vantor regulator: its settings as a parameter set, the state its control
// algorithm keeps between one-second steps, and its place in the exchange channel. It is
// owned by its regulator window, which passes its index (0..9) and itself.
class clVantor final : public ParameterSet {
public:
    clVantor(int index, CommandTarget* window);
    ~clVantor() override;

    // The range check of the parameter-set mechanism under the regulator's name for it.
    int VarCheck(std::uint32_t id, double& value, int showMessage) {
        return CheckVar(id, value, showMessage);
    }
    // Empty (not null) for an id that is not in the table, after the box.
    const char* GetVarName(std::uint32_t id) override;
    std::uint32_t GetVarFrac(std::uint32_t id) override;
    int SetVar(std::uint32_t id, double value) override;
    int GetVar(std::uint32_t id, double& value) override;
    int ReadVar(MessageOwner owner, std::uint32_t id, const std::string& path) override;
    // Reads every row, whatever fails on the way; 0, or 1 for a file too large to be read.
    int ReadAll(MessageOwner owner, const std::string& path) override;

    // The mode name of a parallel program 0..6; any other value shows a box and gives "".
    const char* GetModeName(int mode);
    const std::string& GetName() const { return m_name; }
    // Keeps the first 19 characters that are not control characters.
    void SetName(const std::string& name);

    // The control algorithm, driven by the regulator window.
    void Cycle();
    void ControlStep();
    void StepAfterCommand();
    // A command the tap changer's end position refuses is not passed on (not even a Master's
    // to its Slaves): it shows as an end-position state and is counted. True when passed on.
    bool Raise();
    bool Lower();
    void SetManual();
    void SetAuto();
    void SetSlave();
    void SetNone();
    void SetMaster();
    void LoadNominalVoltage();

    // The line of text under the panel.
    std::string DisplayText() const;
    // The correction X (V of the 100 V secondary, upward limited) that the current influence
    // or line-drop compensation subtracts from the deviation at the measured voltage; 0 for
    // no influence or an unknown kind.
    double currentInfluence(double voltage) const;

    // The table of the variables, for naming them by their keys without a regulator.
    static std::span<const VarDef> varTable();

    int index() const { return m_index; }
    CommandTarget* window() const { return m_window; }
    int displayState() const { return m_displayState; }
    // Commands refused at an end position since the unit was made, raises and lowers.
    long blockedRaises() const { return m_blockedRaises; }
    long blockedLowers() const { return m_blockedLowers; }
    long blockedCommands() const { return m_blockedRaises + m_blockedLowers; }
    int parallelProgram() const { return m_parallelProgram; }
    bool isAutomatic() const { return m_automatic != 0; }
    double delayIntegrator() const { return m_delayIntegrator; }
    bool outsideBand() const { return m_outsideBand != 0; }
    bool overVoltageLatch() const { return m_overVoltageLatch != 0; }
    bool underVoltageLatch() const { return m_underVoltageLatch != 0; }
    bool commandLatch() const { return m_commandLatch != 0; }
    bool raiseRequestPending() const { return m_raiseRequest != 0; }
    bool lowerRequestPending() const { return m_lowerRequest != 0; }
    // V of the network per V of the 100 V secondary.
    double voltageTransformerFactor() const { return m_voltageTransformerFactor; }
    double ratedSecondaryCurrent() const { return m_ratedSecondarySelector == 1 ? 5.0 : 1.0; }
    // Direct reads for the supervisor, which looks at every unit on every idle step: the same
    // values as GetVar(302) and GetVar of 2001, 2021, 2031, 2041 (method 0..3).
    double permissibleDeviation() const { return m_permissibleDeviation; }
    double permissibleCirculatingCurrent(int method) const;
    // The setpoint in % (the value of GetVar(301)), for the recorder.
    double setpoint() const { return m_setpoint; }
    // The parallel program's correction of the last regulator step, in bands (positive leads
    // towards lower): this unit's share of the circulating current as the program weighs it;
    // 0 outside the circulating-current programs.
    double lastParallelCorrection() const { return m_lastParallelCorrection; }
    // The terms of the last step (ControlStep), as it computed them.
    const ControlStepTerms& lastStep() const { return m_lastStep; }
    // What one step adds to the delay integrator at a corrected deviation of a = |x| bands
    // under the present time behaviour; 0 for an unknown behaviour (it never fills).
    double integratorIncrement(double a) const;

protected:
    void reportUnknownId(Operation operation) override;
    std::string formatValue(std::uint32_t id, double value) override;

private:
    // The supervisor judges by both: a change is a change of the model.
    void setDisplayState(std::int32_t state) {
        if (state != m_displayState) {
            m_displayState = state;
            ModelChanged();
        }
    }
    void setParallelProgram(std::int32_t program) {
        if (program != m_parallelProgram) {
            m_parallelProgram = program;
            ++m_settingsSerial;
            ModelChanged();
        }
    }
    // Observers (the recorder) watch both: a change is counted for them.
    void setAutomatic(std::int32_t automatic) {
        if (automatic != m_automatic) {
            m_automatic = automatic;
            RegulatorFlagsChanged();
        }
    }
    void setOutsideBand(std::int32_t outside) {
        if (outside != m_outsideBand) {
            m_outsideBand = outside;
            RegulatorFlagsChanged();
        }
    }

    // The stored word of an enumerated variable's value; nullptr for a value without one.
    static const char* storedWord(std::uint32_t id, std::int32_t value);
    static bool isEnumeration(std::uint32_t id);
    // The slot of a circulating-current coefficient or limit variable, or -1.
    static int coefficientSlot(std::uint32_t id);
    static int limitSlot(std::uint32_t id);

    // Display state 21 or 22 by the outside-band flag; ends the command latch.
    void showBandState();
    ParallelSettings parallelSettings() const;
    // Integrates a = |x| by the time behaviour into the delay integrator.
    void integrate(double a);

    // What a step derives from the channel and the settings alone. A regulator steps every
    // second while the plant exports new measurements only when the network was solved anew,
    // so mostly a step would derive the same numbers again: they are kept with the channel's
    // generation and this regulator's settings serial they came from, and are exact while
    // both are the same.
    struct StepInputs {
        std::uint64_t channel = 0; // 0: never derived (the channel's generation starts at 1)
        std::uint64_t settings = 0;
        double voltage = 0.0;   // V of the 100 V secondary
        double band = 0.0;      // V
        double influence = 0.0; // V; 0 without an influence
        double x = 0.0;         // the corrected deviation, bands
        ParallelOutcome parallel;
    };
    const StepInputs& stepInputs();

    CommandTarget* m_window = nullptr;
    std::string m_name;
    std::int32_t m_automatic = 1;
    std::int32_t m_ratedSecondarySelector = 0;
    std::int32_t m_timeBehaviour = kTimeLintor;
    double m_permissibleDeviation = 0.6; // %
    double m_timeFactor = 1.0;
    double m_setpoint = 100.0;      // %
    double m_steepness = 5.0;       // % per rated secondary current
    double m_influenceLimit = 10.0; // %
    double m_voltageTransformerFactor = 200.0;
    double m_knI = 1000.0;
    double m_lineResistance = 0.0;                                             // Ω
    double m_lineReactance = 0.0;                                              // Ω
    std::array<double, kCirculatingMethods> m_coefficient{5.0, 5.0, 5.0, 5.0}; // 100 / 20 A
    std::array<double, kCirculatingMethods> m_parallelLimit{5.0, 5.0, 5.0, 5.0};
    double m_networkPowerFactor = 1.0;
    double m_networkCurrentAngle = 0.0; // rad
    std::int32_t m_currentInfluence = kInfluenceNone;
    std::int32_t m_parallelProgram = kProgramNone;
    double m_ratedPower = 1000000.0; // VA

    std::uint8_t m_overVoltageLatch = 0;
    std::uint8_t m_underVoltageLatch = 0;
    std::int32_t m_raiseRequest = 0;
    std::int32_t m_lowerRequest = 0;
    std::int32_t m_outsideBand = 0;
    std::int32_t m_commandLatch = 0;
    std::int32_t m_displayState = kDisplayCreated;
    std::int32_t m_previousProgram = kProgramNone;
    int m_index = 0;
    double m_delayIntegrator = 0.0;
    double m_lastParallelCorrection = 0.0;
    ControlStepTerms m_lastStep;
    // Grows with every change of a setting a step reads (SetVar, the nominal voltage, the
    // parallel program).
    std::uint64_t m_settingsSerial = 1;
    StepInputs m_stepInputs;
    // The channel's generation and the settings serial right after the last Cycle published
    // this regulator's primary current and rated power: while both are the same, the record
    // still holds exactly what that Cycle would publish again.
    std::uint64_t m_publishedChannel = 0;
    std::uint64_t m_publishedSettings = 0;
    long m_stepCount = 0;
    long m_blockedRaises = 0;
    long m_blockedLowers = 0;
};

} // namespace kelvra
