// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/parameter_set.h"

#include <cstdint>

namespace kelvra {

inline constexpr std::uint32_t kVarStufensprung = 11;
inline constexpr std::uint32_t kVarTrafoNennleistung = 12;
inline constexpr std::uint32_t kVarRi = 13;
inline constexpr std::uint32_t kVarXi = 14;
// The tap changer's end positions (taps). A limit at kTapUnlimited (-kTapUnlimited for the
// lowest tap) is no limit: the file then holds no key for it.
inline constexpr std::uint32_t kVarStufeMin = 15;
inline constexpr std::uint32_t kVarStufeMax = 16;
inline constexpr std::int32_t kTapUnlimited = 10000;
inline constexpr std::int32_t kTapLimitRange = kTapUnlimited - 1; // the widest limit that is one

// One power transformer with its on-load tap changer: the plant side of unit `index`. It feeds
// its source and internal impedance into the network, executes its regulator's requests from
// the exchange channel and publishes the measurements the regulator reads.
class clTrafo final : public ParameterSet {
public:
    explicit clTrafo(int index);
    ~clTrafo() override;

    // The range check; the end positions are named by their own texts in its messages.
    int VarCheck(std::uint32_t id, double& value, int showMessage);
    // An end position refused because it would lie beyond the other one says so (owned by
    // nobody) and returns 2, the limits unchanged.
    int SetVar(std::uint32_t id, double value) override;
    int GetVar(std::uint32_t id, double& value) override;
    const char* GetVarName(std::uint32_t id) override;
    // The end positions are written only while they limit, and read as unlimited when absent
    // or empty; a file whose lowest tap lies above its highest sets neither, and says so.
    int WriteAll(MessageOwner owner, const std::string& path) override;
    int ReadAll(MessageOwner owner, const std::string& path) override;

    // Sets both end positions at once (±kTapUnlimited or beyond: none). A present tap outside
    // the new range stays where it is; only moves further out are refused. 2, with nothing
    // changed, when lowest > highest; else 0.
    int SetTapLimits(std::int32_t lowest, std::int32_t highest);
    std::int32_t lowestTap() const { return m_stufeMin; }
    std::int32_t highestTap() const { return m_stufeMax; }
    bool hasLowestTap() const { return m_stufeMin > -kTapUnlimited; }
    bool hasHighestTap() const { return m_stufeMax < kTapUnlimited; }
    // Whether a raise or a lower would leave the range between the end positions.
    bool atHighestTap() const { return hasHighestTap() && m_tapPosition >= m_stufeMax; }
    bool atLowestTap() const { return hasLowestTap() && m_tapPosition <= m_stufeMin; }

    void PushToNetwork();
    void ExportMeasurements();
    // Carries out the regulator's requests, except a move beyond an end position.
    void TickStep();
    // One tap, whatever the end positions: how a file places its tap, not a command.
    void TapUp();
    void TapDown();
    void Reset();
    void Reinit();
    bool HasChanged() const;

    // The table of the variables, for naming them by their keys without a transformer.
    static std::span<const VarDef> varTable();

    int index() const { return m_index; }
    std::int32_t tapPosition() const { return m_tapPosition; }
    double voltagePercentage() const { return m_voltagePercentage; }
    double sourceVoltage() const { return m_sourceVoltage; }
    std::int32_t voltageDivisor() const { return m_voltageDivisor; }
    // Direct reads of the parameters for the supervisor's idle checks.
    double tapStep() const { return m_stufensprung; }
    double ratedPower() const { return m_nennleistung; }
    double resistance() const { return m_ri; }
    double reactance() const { return m_xi; }
    // sqrt(Ri² + Xi²) · rated power (proportional to the short-circuit voltage at a common
    // nominal voltage) and the angle of Ri + jXi; kept up to date by SetVar, so the idle
    // checks need no square root or arc tangent.
    double shortCircuitSize() const { return m_shortCircuitSize; }
    double shortCircuitAngle() const { return m_shortCircuitAngle; }

protected:
    void reportUnknownId(Operation operation) override;

private:
    static std::int32_t voltageDivisorFor(double nominalVoltage);
    void updateShortCircuitFigures();
    // Tells the regulator through the channel which moves the end positions refuse now.
    void publishEndPosition();
    void showReversedLimits(MessageOwner owner, std::int32_t lowest, std::int32_t highest);

    double m_ri = 0.5;
    double m_xi = 5.0;
    double m_stufensprung = 1.0;
    double m_nennleistung = 1000000.0;
    double m_sourceVoltage = 0.0;
    double m_voltagePercentage = 100.0;
    double m_previousVoltagePercentage = 100.0;
    std::int32_t m_tapPosition = 0;
    std::int32_t m_stufeMin = -kTapUnlimited;
    std::int32_t m_stufeMax = kTapUnlimited;
    std::int32_t m_previousTapPosition = 0;
    std::int32_t m_voltageDivisor = 200;
    std::int32_t m_currentDivisor = 1000;
    int m_index = 0;
    double m_shortCircuitSize = 0.0;
    double m_shortCircuitAngle = 0.0;
    // The network's phasors of this unit as last exported, scaled, with what they came from,
    // and the channel's generation right after that export.
    struct Exported {
        std::uint64_t results = 0; // NetworkResultGeneration() of the read; 0 = never read
        std::uint64_t channel = 0;
        double voltagePercentage = 0.0;
        std::int32_t voltageDivisor = 0;
        std::int32_t currentDivisor = 0;
        double voltageRe = 0.0;
        double voltageIm = 0.0;
        double currentRe = 0.0;
        double currentIm = 0.0;
    };
    Exported m_exported;
};

} // namespace kelvra
