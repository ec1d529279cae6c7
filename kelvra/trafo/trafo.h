// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/parameter_set.h"

#include <cstdint>

namespace kelvra {

inline constexpr std::uint32_t kVarStufensprung = 11;
inline constexpr std::uint32_t kVarTrafoNennleistung = 12;
inline constexpr std::uint32_t kVarRi = 13;
inline constexpr std::uint32_t kVarXi = 14;

// One power transformer with its on-load tap changer: the plant side of unit `index`. It feeds
// its source and internal impedance into the network, executes its regulator's requests from
// the exchange channel and publishes the measurements the regulator reads.
class clTrafo final : public ParameterSet {
public:
    explicit clTrafo(int index);
    ~clTrafo() override;

    int VarCheck(std::uint32_t id, double& value, int showMessage) {
        return CheckVar(id, value, showMessage);
    }
    int SetVar(std::uint32_t id, double value) override;
    int GetVar(std::uint32_t id, double& value) override;

    void PushToNetwork();
    void ExportMeasurements();
    void TickStep();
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

    double m_ri = 0.5;
    double m_xi = 5.0;
    double m_stufensprung = 1.0;
    double m_nennleistung = 1000000.0;
    double m_sourceVoltage = 0.0;
    double m_voltagePercentage = 100.0;
    double m_previousVoltagePercentage = 100.0;
    std::int32_t m_tapPosition = 0;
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
