// SPDX-License-Identifier: MIT
#include "kelvra/regulator/vantor.h"

#include "kelvra/params/model_generation.h"

#include "kelvra/network/channel.h"
#include "kelvra/network/window_model.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kelvra {

namespace {

// The regulator's variables in the order of writing and reading. The decimals of the four
// permissible circulating currents follow knI (GetVarFrac); the 0 here is never used.
constexpr VarDef kVantorTable[] = {
    {kVarRegKennung, 0, 0, 0, 0, 100, "RegKennung"},
    {kVarRegSollwert, 50, 100, 150, 1, 101, "RegSollwert"},
    {kVarRegRegelabw, 0.4, 0.6, 10, 1, 102, "RegRegelabw"},
    {kVarRegZeitfaktor, 0.1, 1, 10, 1, 103, "RegZeitfaktor"},
    {kVarRegPNenn, 0.1, 1000000, 1000000000, 0, 104, "RegPNenn"},
    {kVarRegISteilheit, 0, 5, 20, 0, 105, "RegISteilheit"},
    {kVarRegILimit, 0, 20, 20, 0, 106, "RegILimit"},
    {kVarRegLDC_R, 0, 0, 40, 2, 107, "RegLDC_R"},
    {kVarRegLDC_X, 0, 0, 40, 2, 108, "RegLDC_X"},
    {kVarRegIkrDI, 0, 100, 9999, 0, 109, "RegIkrDI"},
    {kVarRegBgDI, 0, 20, 20, 0, 106, "RegBgDI"},
    {kVarRegIkrDS, 0, 100, 9999, 0, 109, "RegIkrDS"},
    {kVarRegBgDS, 0, 20, 20, 0, 106, "RegBgDS"},
    {kVarRegIkrDIsin, 0, 20, 9999, 0, 109, "RegIkrDIsin"},
    {kVarRegBgDIsin, 0, 20, 20, 0, 106, "RegBgDIsin"},
    {kVarRegStDcos, 0, 20, 9999, 0, 109, "RegStDcos"},
    {kVarRegBgDcos, 0, 20, 20, 0, 106, "RegBgDcos"},
    {kVarRegNetzCos, 0, 1, 1, 2, 114, "RegNetzCos"},
    {kVarRegIAngle, -180, 0, 360, 1, kNoNameText, "RegIAngle"},
    {kVarRegZeitverhalten, 0, 0, 10, 0, 110, "RegZeitverhalten"},
    {kVarRegStromPrg, 0, 0, 10, 0, 111, "RegStromPrg"},
    {kVarRegParaPrg, 0, 0, 10, 0, 112, "RegParaPrg"},
    {kVarRegknI, 1, 1000, 10000, 0, 113, "RegknI"},
    {kVarRegIRange, 0, 0, 1, 0, kNoNameText, "RegIRange"},
};

// The words under which the enumerations are stored; the position is the value.
constexpr const char* kTimeBehaviourWords[] = {"dut_konst", "Lintor", "linear"};
constexpr const char* kCurrentInfluenceWords[] = {"aus", "Scheinstrom", "Wirkstrom", "Blindstrom",
                                                  "LDC"};
constexpr const char* kParallelProgramWords[] = {"aus",     "Slave", "Master", "D_I",
                                                 "DISin_S", "DISin", "DCos"};
constexpr const char* kSecondaryCurrentWords[] = {"1A", "5A"};

// What the profile reader hands back for a key that is not in the file.
constexpr const char* kMissingKeyText = "Error";
// The display's words for the end-position states.
constexpr std::uint32_t kEndPositionHighText = 8005;
constexpr std::uint32_t kEndPositionLowText = 8006;

// A permissible circulating current of 0 A would make its coefficient infinite.
constexpr double kSmallestCirculatingCurrent = 0.000001; // A

constexpr std::size_t kNameChars = 19;

// The name as written into a file. The profile reader trims blanks off a value and takes off a
// pair of quotation marks around it, so a name with either at its ends goes into double
// quotation marks, which the reader takes off again: the name reads back as it was.
std::string storedName(const std::string& name) {
    const auto isTrimmed = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    const bool quoted = name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
                        name.back() == name.front();
    if (name.empty() || !(isTrimmed(name.front()) || isTrimmed(name.back()) || quoted)) {
        return name;
    }
    return '"' + name + '"';
}

// Thresholds of the fast-switching latches, % of the setpoint (fixed, not parameters). The
// factors must come out as the exact doubles 1.10 and 0.90 for the comparisons to be the
// intended ones.
constexpr double kOverVoltageThreshold = 10.0;
constexpr double kUnderVoltageThreshold = -10.0;
constexpr double kOverVoltageFactor = 1.0 + kOverVoltageThreshold / 100.0;
constexpr double kUnderVoltageFactor = 1.0 + kUnderVoltageThreshold / 100.0;
static_assert(kOverVoltageFactor == 1.10);
static_assert(kUnderVoltageFactor == 0.90);
constexpr double kLatchMargin = 0.01; // V

// The line-drop estimate uses this rounded factor, not the square root of 3.
constexpr double kLdcFactor = 1.73;

std::span<const char* const> wordsOf(std::uint32_t id) {
    switch (id) {
    case kVarRegZeitverhalten:
        return kTimeBehaviourWords;
    case kVarRegStromPrg:
        return kCurrentInfluenceWords;
    case kVarRegParaPrg:
        return kParallelProgramWords;
    case kVarRegIRange:
        return kSecondaryCurrentWords;
    default:
        return {};
    }
}

} // namespace

const char* GetModeNameText(int mode) {
    return modeNameText(mode);
}

std::span<const VarDef> clVantor::varTable() {
    return kVantorTable;
}

clVantor::clVantor(int index, CommandTarget* window)
    : ParameterSet(kVantorTable, ParameterFile::Configuration), m_window(window), m_index(index) {
    // Index 9 gets ':' (the character after '9'), not "10"; index 7 is named "H:".
    setSection(std::string("Regler ") + static_cast<char>('1' + index));
    m_name = std::string(1, static_cast<char>('A' + index)) + ":";
    ModelChanged();
    // A unit added after a change of the nominal voltage must see the new one.
    LoadNominalVoltage();
    SET_PRESENT(m_index, m_window, 1);
    // Published at once, so that the rated-power sums of the others include this regulator
    // before its first tick.
    SET_NOM_POWER(m_index, m_ratedPower);
}

clVantor::~clVantor() {
    ModelChanged();
    SET_PRESENT(m_index, nullptr, 0);
    // A unit added later at this index must not inherit requests or published values.
    ClearRegulatorRecord(m_index);
}

void clVantor::reportUnknownId(Operation operation) {
    const char* caption = "";
    switch (operation) {
    case Operation::CheckVar:
        showInternalError("VarCheck:", "ValID not defined");
        return;
    case Operation::GetVarName:
        caption = "clVantor::GetVarName:";
        break;
    case Operation::GetIniName:
        caption = "GetIniName:";
        break;
    case Operation::GetVarFrac:
        caption = "GetVarFrac:";
        break;
    case Operation::SetVar:
        caption = "SetVar:";
        break;
    case Operation::GetVar:
        caption = "GetVar:";
        break;
    case Operation::SetDefault:
        caption = "SetDefault:";
        break;
    }
    showInternalError(caption, "NameID not defined");
}

bool clVantor::isEnumeration(std::uint32_t id) {
    return !wordsOf(id).empty();
}

const char* clVantor::storedWord(std::uint32_t id, std::int32_t value) {
    const auto words = wordsOf(id);
    if (value < 0 || static_cast<std::size_t>(value) >= words.size()) {
        return nullptr;
    }
    return words[static_cast<std::size_t>(value)];
}

int clVantor::coefficientSlot(std::uint32_t id) {
    switch (id) {
    case kVarRegIkrDI:
        return static_cast<int>(CirculatingMethod::DI);
    case kVarRegIkrDS:
        return static_cast<int>(CirculatingMethod::DIsinS);
    case kVarRegIkrDIsin:
        return static_cast<int>(CirculatingMethod::DIsin);
    case kVarRegStDcos:
        return static_cast<int>(CirculatingMethod::Dcos);
    default:
        return -1;
    }
}

int clVantor::limitSlot(std::uint32_t id) {
    switch (id) {
    case kVarRegBgDI:
        return static_cast<int>(CirculatingMethod::DI);
    case kVarRegBgDS:
        return static_cast<int>(CirculatingMethod::DIsinS);
    case kVarRegBgDIsin:
        return static_cast<int>(CirculatingMethod::DIsin);
    case kVarRegBgDcos:
        return static_cast<int>(CirculatingMethod::Dcos);
    default:
        return -1;
    }
}

const char* clVantor::GetVarName(std::uint32_t id) {
    const char* name = ParameterSet::GetVarName(id);
    return name == nullptr ? "" : name;
}

std::uint32_t clVantor::GetVarFrac(std::uint32_t id) {
    const std::uint32_t decimals = ParameterSet::GetVarFrac(id);
    if (coefficientSlot(id) < 0) {
        return decimals;
    }
    // A current transformer of 1000 A/1 A resolves whole amperes, one of 1 A/1 A milliamperes.
    // With knI = 10000 this is -1, which the number formatting reads as six decimals.
    const std::int64_t byRatio = 3 - static_cast<std::int64_t>(TruncateToInt32(std::log10(m_knI)));
    return static_cast<std::uint32_t>(byRatio);
}

int clVantor::SetVar(std::uint32_t id, double value) {
    ModelChanged();
    ++m_settingsSerial;
    if (find(id) == nullptr) {
        reportUnknownId(Operation::SetVar);
        return 1;
    }
    if (const int slot = coefficientSlot(id); slot >= 0) {
        m_coefficient[static_cast<std::size_t>(slot)] =
            100.0 / std::max(value, kSmallestCirculatingCurrent);
        return 0;
    }
    if (const int slot = limitSlot(id); slot >= 0) {
        m_parallelLimit[static_cast<std::size_t>(slot)] = value;
        return 0;
    }
    switch (id) {
    case kVarRegKennung:
        break; // the identification is the name, set with SetName
    case kVarRegSollwert:
        m_setpoint = value;
        break;
    case kVarRegRegelabw:
        m_permissibleDeviation = value;
        break;
    case kVarRegZeitfaktor:
        m_timeFactor = value;
        break;
    case kVarRegPNenn:
        m_ratedPower = value;
        SET_NOM_POWER(m_index, m_ratedPower);
        break;
    case kVarRegISteilheit:
        m_steepness = value;
        break;
    case kVarRegILimit:
        m_influenceLimit = value;
        break;
    case kVarRegLDC_R:
        m_lineResistance = value;
        break;
    case kVarRegLDC_X:
        m_lineReactance = value;
        break;
    case kVarRegNetzCos:
        m_networkPowerFactor = value;
        break;
    case kVarRegIAngle:
        m_networkCurrentAngle = value;
        break;
    case kVarRegZeitverhalten:
        m_timeBehaviour = TruncateToInt32(value);
        break;
    case kVarRegStromPrg:
        m_currentInfluence = TruncateToInt32(value);
        break;
    case kVarRegParaPrg:
        m_previousProgram = m_parallelProgram;
        setParallelProgram(TruncateToInt32(value));
        // Posted, not sent: the others switch when their windows process the queue, and that
        // switch does not come back here, so it cannot cascade.
        if (m_parallelProgram == kProgramMaster) {
            QUEUE_COMMAND(m_index, Cmd::BecomeMaster);
            PostToOtherPresent(m_index, Cmd::BecomeSlave);
        } else if (m_parallelProgram == kProgramNone && m_previousProgram == kProgramMaster) {
            PostToOtherPresent(m_index, Cmd::BecomeNone);
        }
        break;
    case kVarRegknI:
        m_knI = value;
        break;
    case kVarRegIRange:
        m_ratedSecondarySelector = TruncateToInt32(value);
        break;
    default:
        break;
    }
    return 0;
}

double clVantor::permissibleCirculatingCurrent(int method) const {
    return 100.0 /
           std::max(m_coefficient[static_cast<std::size_t>(method)], kSmallestCirculatingCurrent);
}

int clVantor::GetVar(std::uint32_t id, double& value) {
    if (find(id) == nullptr) {
        reportUnknownId(Operation::GetVar);
        value = 0.0;
        return 1;
    }
    if (const int slot = coefficientSlot(id); slot >= 0) {
        value = 100.0 / std::max(m_coefficient[static_cast<std::size_t>(slot)],
                                 kSmallestCirculatingCurrent);
        return 0;
    }
    if (const int slot = limitSlot(id); slot >= 0) {
        value = m_parallelLimit[static_cast<std::size_t>(slot)];
        return 0;
    }
    switch (id) {
    case kVarRegKennung:
        break; // not a number: the caller's value stays
    case kVarRegSollwert:
        value = m_setpoint;
        break;
    case kVarRegRegelabw:
        value = m_permissibleDeviation;
        break;
    case kVarRegZeitfaktor:
        value = m_timeFactor;
        break;
    case kVarRegPNenn:
        value = m_ratedPower;
        break;
    case kVarRegISteilheit:
        value = m_steepness;
        break;
    case kVarRegILimit:
        value = m_influenceLimit;
        break;
    case kVarRegLDC_R:
        value = m_lineResistance;
        break;
    case kVarRegLDC_X:
        value = m_lineReactance;
        break;
    case kVarRegNetzCos:
        value = m_networkPowerFactor;
        break;
    case kVarRegIAngle:
        value = m_networkCurrentAngle;
        break;
    case kVarRegZeitverhalten:
        value = m_timeBehaviour;
        break;
    case kVarRegStromPrg:
        value = m_currentInfluence;
        break;
    case kVarRegParaPrg:
        value = m_parallelProgram;
        break;
    case kVarRegknI:
        value = m_knI;
        break;
    case kVarRegIRange:
        value = m_ratedSecondarySelector;
        break;
    default:
        break;
    }
    return 0;
}

std::string clVantor::formatValue(std::uint32_t id, double value) {
    if (id == kVarRegKennung) {
        return storedName(m_name);
    }
    if (isEnumeration(id)) {
        std::int32_t position = TruncateToInt32(value);
        if (id == kVarRegParaPrg && position == kProgramDICapacitive) {
            position = kProgramDI; // the capacitive state is a passing state of "d I"
        }
        if (const char* word = storedWord(id, position)) {
            return word;
        }
        // A value without a word is written as a number; reading it back rejects it.
    }
    return ParameterSet::formatValue(id, value);
}

int clVantor::ReadVar(MessageOwner owner, std::uint32_t id, const std::string& path) {
    const char* key = GetIniName(id);
    if (key == nullptr) {
        return 1;
    }
    const std::string text = readKeyText(path, key);
    if (text == kMissingKeyText) {
        showMissingKey(owner, key);
        SetDefault(id);
        return 1;
    }
    if (id == kVarRegKennung) {
        SetName(text);
        return 0;
    }
    double value = 0.0;
    if (isEnumeration(id)) {
        const auto words = wordsOf(id);
        const auto match = std::find_if(words.begin(), words.end(),
                                        [&text](const char* word) { return text == word; });
        if (match == words.end()) {
            showBadValue(owner, key, text);
            SetDefault(id);
            return 1;
        }
        value = static_cast<double>(match - words.begin());
    } else if (ParseNumber(text, value) != 0) {
        showBadValue(owner, key, text);
        SetDefault(id);
        return 1;
    }
    VarCheck(id, value, 0);
    SetVar(id, value);
    return 0;
}

int clVantor::ReadAll(MessageOwner owner, const std::string& path) {
    // A regulator takes whatever a file offers and defaults for the rest, so one bad key
    // does not leave half of the set from the previous configuration.
    return readOnce(owner, path, [&] {
        for (const VarDef& row : table()) {
            ReadVar(owner, row.id, path);
        }
        return 0;
    });
}

const char* clVantor::GetModeName(int mode) {
    const char* name = GetModeNameText(mode);
    if (name == nullptr) {
        showInternalError("clVantor::GetModeName:", "ModeID not defined");
        return "";
    }
    return name;
}

void clVantor::SetName(const std::string& name) {
    // A control character (a CR inside a line of a file, say) could never be written back, and
    // would make every later Save of the configuration fail.
    m_name = Utf8Prefix(WithoutControlCharacters(name), kNameChars);
}

void clVantor::LoadNominalVoltage() {
    m_voltageTransformerFactor = Globals().nominalVoltage() / 100.0;
    ++m_settingsSerial;
}

void clVantor::Cycle() {
    if (m_publishedChannel != ChannelGeneration() || m_publishedSettings != m_settingsSerial) {
        double current = 0.0;
        double phase = 0.0;
        GET_CURRENT(m_index, current, phase);
        SET_CURRENT_PRIMARY(m_index, current * m_knI, phase);
        SET_NOM_POWER(m_index, m_ratedPower);
        m_publishedChannel = ChannelGeneration();
        m_publishedSettings = m_settingsSerial;
    }

    ControlStep();

    // A pending request waits while the latch is set; the latch ends in the next tick below,
    // so two commands of the tick are always at least two ticks apart.
    if (m_raiseRequest != 0 && m_commandLatch == 0) {
        const bool passed = Raise();
        m_raiseRequest = 0;
        m_commandLatch = 1;
        if (passed && m_underVoltageLatch != 0) {
            setDisplayState(kDisplayRaiseUnderVoltage);
        }
        return;
    }
    if (m_lowerRequest != 0 && m_commandLatch == 0) {
        const bool passed = Lower();
        m_lowerRequest = 0;
        m_commandLatch = 1;
        if (passed && m_overVoltageLatch != 0) {
            setDisplayState(kDisplayLowerOverVoltage);
        }
        return;
    }
    const int bandState = m_outsideBand != 0 ? kDisplayOutsideBand : kDisplayInsideBand;
    if (m_displayState != bandState) {
        showBandState();
    }
}

void clVantor::showBandState() {
    setDisplayState(m_outsideBand != 0 ? kDisplayOutsideBand : kDisplayInsideBand);
    m_commandLatch = 0;
}

double clVantor::currentInfluence(double voltage) const {
    const double in = ratedSecondaryCurrent();
    double x = 0.0;
    switch (m_currentInfluence) {
    case kInfluenceApparent:
        x = SumPrimaryCurrents() / m_knI / in * m_steepness;
        break;
    case kInfluenceActive:
        x = SumCurrentComponents().active / m_knI / in * m_steepness;
        break;
    case kInfluenceReactive:
        x = -SumCurrentComponents().reactive / m_knI / in * m_steepness;
        break;
    case kInfluenceLdc: {
        // Estimated load voltage at the end of the line, in network volts, brought back to
        // the 100 V secondary.
        const CurrentComponents sums = SumCurrentComponents();
        const double p = sums.active;
        const double q = sums.reactive;
        const double re = voltage * m_voltageTransformerFactor -
                          kLdcFactor * (p * m_lineResistance - q * m_lineReactance);
        const double im = -kLdcFactor * (p * m_lineReactance + q * m_lineResistance);
        const double loadVoltage = std::sqrt(re * re + im * im);
        x = voltage - loadVoltage / m_voltageTransformerFactor;
        break;
    }
    default:
        return 0.0;
    }
    // Only a boost is limited: a negative influence (capacitive load) stays as it is.
    if (x > m_influenceLimit) {
        x = m_influenceLimit;
    }
    return x;
}

ParallelSettings clVantor::parallelSettings() const {
    ParallelSettings settings;
    settings.program = m_parallelProgram;
    settings.coefficient = m_coefficient;
    settings.limit = m_parallelLimit;
    settings.networkAngle = m_networkCurrentAngle;
    settings.knI = m_knI;
    settings.ratedSecondaryCurrent = ratedSecondaryCurrent();
    return settings;
}

double clVantor::integratorIncrement(double a) const {
    switch (m_timeBehaviour) {
    case kTimeDutKonst:
        return a / (30.0 * m_timeFactor);
    case kTimeLintor:
        return ((a + 1.0) / 2.0) * a / (30.0 * m_timeFactor);
    case kTimeLinear:
        // Far outside the band the delay no longer depends on the time factor: 4 steps.
        return a > 9.0 ? 0.25 : 1.0 / ((1.0 - 0.1 * a) * 30.0 * m_timeFactor);
    default:
        return 0.0; // an unknown behaviour never fills the integrator
    }
}

void clVantor::integrate(double a) {
    const double increment = integratorIncrement(a);
    m_delayIntegrator += increment;
    m_lastStep.increment = increment;
}

const clVantor::StepInputs& clVantor::stepInputs() {
    StepInputs& in = m_stepInputs;
    const std::uint64_t channel = ChannelGeneration();
    if (in.channel == channel && in.settings == m_settingsSerial) {
        return in;
    }
    double current = 0.0;
    double phase = 0.0;
    double voltage = 0.0;
    GET_CURRENT(m_index, current, phase);
    GET_VOLTAGE(m_index, voltage);
    const double us = m_setpoint;
    const double band = us * m_permissibleDeviation / 100.0; // V
    double deviation = voltage - us;                         // V
    double influence = 0.0;
    if (m_currentInfluence >= kInfluenceApparent && m_currentInfluence <= kInfluenceLdc) {
        influence = currentInfluence(voltage);
        deviation -= influence;
    }
    in.voltage = voltage;
    in.band = band;
    in.influence = influence;
    in.parallel = ParallelCorrection(m_index, current, phase, parallelSettings());
    in.x = deviation / band + in.parallel.xp; // in bands; positive: too high
    in.channel = channel;
    in.settings = m_settingsSerial;
    return in;
}

void clVantor::ControlStep() {
    using Outcome = ControlStepTerms::Outcome;
    // A Slave does not regulate: it only follows its Master's commands.
    if (m_parallelProgram == kProgramSlave) {
        m_lastStep = ControlStepTerms{};
        m_lastStep.outcome = Outcome::Slave;
        m_lastStep.number = ++m_stepCount;
        return;
    }
    const StepInputs& in = stepInputs();
    const double voltage = in.voltage;

    // Both latches are judged on their value at the start of the step and on the outside-band
    // flag of the previous step.
    const double us = m_setpoint;
    const bool automatic = m_automatic != 0;
    if (m_overVoltageLatch == 0) {
        m_overVoltageLatch = automatic && voltage >= us * kOverVoltageFactor - kLatchMargin;
    } else {
        m_overVoltageLatch = automatic && (voltage == us || (voltage > us && m_outsideBand != 0));
    }
    if (m_underVoltageLatch == 0) {
        m_underVoltageLatch = automatic && voltage <= us * kUnderVoltageFactor + kLatchMargin;
    } else {
        m_underVoltageLatch = automatic && (voltage == us || (voltage < us && m_outsideBand != 0));
    }

    ControlStepTerms& terms = m_lastStep;
    terms = ControlStepTerms{};
    terms.number = ++m_stepCount;
    terms.voltage = voltage;
    terms.setpoint = us;
    terms.influenceKind = m_currentInfluence;
    terms.band = in.band;
    terms.influence = in.influence;

    const ParallelOutcome parallel = in.parallel;
    setParallelProgram(parallel.program);
    m_lastParallelCorrection = parallel.xp;
    terms.parallel = parallel.xp;
    if (parallel.endsStep) {
        terms.outcome = Outcome::ProgramSwitched;
        terms.integrator = m_delayIntegrator;
        return;
    }

    const double x = in.x;
    const double a = std::fabs(x);
    terms.x = x;
    setOutsideBand(a >= 1.0 ? 1 : 0);
    if (a < 1.0 || !automatic) {
        m_delayIntegrator = 0.0;
        terms.outcome = a < 1.0 ? Outcome::InsideBand : Outcome::Manual;
        return;
    }
    integrate(a);
    terms.integrator = m_delayIntegrator;
    if (m_delayIntegrator < 1.0) {
        terms.outcome = Outcome::Integrating;
        return;
    }
    terms.outcome = Outcome::Request;
    if (x > 0.0) {
        m_lowerRequest = 1;
    } else {
        m_raiseRequest = 1;
    }
    m_delayIntegrator = 0.0;
}

void clVantor::StepAfterCommand() {
    ControlStep();
    // Ending the latch here too keeps a window command right after an automatic one from
    // locking the regulator out while the deviation stays outside the band.
    showBandState();
}

bool clVantor::Raise() {
    if ((GET_END_POSITION(m_index) & kEndPositionHigh) != 0) {
        ++m_blockedRaises;
        // Observers count refusals: a second one in the same state is a change for them too.
        ModelChanged();
        setDisplayState(kDisplayEndPositionHigh);
        return false;
    }
    INC_REQ(m_index);
    setDisplayState(kDisplayRaise);
    if (m_parallelProgram == kProgramMaster) {
        PostToOtherPresent(m_index, Cmd::MasterRaise);
    }
    return true;
}

bool clVantor::Lower() {
    if ((GET_END_POSITION(m_index) & kEndPositionLow) != 0) {
        ++m_blockedLowers;
        ModelChanged();
        setDisplayState(kDisplayEndPositionLow);
        return false;
    }
    DEC_REQ(m_index);
    setDisplayState(kDisplayLower);
    if (m_parallelProgram == kProgramMaster) {
        PostToOtherPresent(m_index, Cmd::MasterLower);
    }
    return true;
}

void clVantor::SetManual() {
    setAutomatic(0);
    // Like every return to 21 or 22, this ends a command latch: otherwise a command issued
    // just before would block automatic operation after manual mode while the deviation
    // stays outside the band.
    showBandState();
}

void clVantor::SetAuto() {
    setAutomatic(1);
}

void clVantor::SetSlave() {
    setParallelProgram(kProgramSlave);
}

void clVantor::SetNone() {
    setParallelProgram(kProgramNone);
}

void clVantor::SetMaster() {
    setParallelProgram(kProgramMaster);
}

std::string clVantor::DisplayText() const {
    if (m_displayState >= kDisplayRaise && m_displayState <= kDisplayLowerOverVoltage) {
        return GetString(static_cast<std::uint32_t>(m_displayState & 0x0F), 0);
    }
    if (m_displayState == kDisplayEndPositionHigh || m_displayState == kDisplayEndPositionLow) {
        return GetString(m_displayState == kDisplayEndPositionHigh ? kEndPositionHighText
                                                                   : kEndPositionLowText,
                         kEndPositionGroup);
    }
    // Painting must not raise boxes: a program without a name shows an empty name.
    const char* name = GetModeNameText(m_parallelProgram & 0x0F);
    const std::string mode = name == nullptr ? "" : name;
    return FormatText((m_parallelProgram & kProgramCapacitiveFlag) != 0 ? "! %s" : "%s", {mode});
}

} // namespace kelvra
