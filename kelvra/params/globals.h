#pragma once

#include "kelvra/params/parameter_set.h"

#include <array>

namespace kelvra {

// Variable ids of the program-wide sets.
inline constexpr std::uint32_t kVarTrafoAnz = 41;
inline constexpr std::uint32_t kVarNennspannung = 42;
inline constexpr std::uint32_t kVarVersion = 44;
inline constexpr std::uint32_t kVarLanguage = 52;
inline constexpr std::uint32_t kVarHelpSystem = 53;

// Settings of the configuration file's "Global Settings" section; values stored as given.
class clGlobals final : public ParameterSet {
public:
    clGlobals();
    int SetVar(std::uint32_t id, double value) override;
    int GetVar(std::uint32_t id, double& value) override;

    // Convenience for the many readers of the two values used everywhere.
    int trafoCount();
    double nominalVoltage();

protected:
    void reportUnknownId(Operation operation) override;

private:
    std::array<double, 3> m_values{};
};

// Settings of KELVRA.INI's "Internals" section; values held as integers (truncated).
class clInits final : public ParameterSet {
public:
    clInits();
    int SetVar(std::uint32_t id, double value) override;
    int GetVar(std::uint32_t id, double& value) override;

protected:
    void reportUnknownId(Operation operation) override;

private:
    std::array<std::int32_t, 2> m_values{};
};

// The single program-wide instances.
clGlobals& Globals();
clInits& Inits();

// Back to the values at program start (used when a new simulation is set up in-process).
void ResetGlobalSettings();

} // namespace kelvra
