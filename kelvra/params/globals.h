// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/number_text.h"
#include "kelvra/params/parameter_set.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

namespace kelvra {

// Variable ids of the program-wide sets.
inline constexpr std::uint32_t kVarTrafoAnz = 41;
inline constexpr std::uint32_t kVarNennspannung = 42;
inline constexpr std::uint32_t kVarVersion = 44;
inline constexpr std::uint32_t kVarLanguage = 52;
inline constexpr std::uint32_t kVarHelpSystem = 53;

// A set whose values live in one array in the order of its table. SetVar and GetVar look the
// id up in the table; `Stored` is how a value is kept (a settings value is an integer).
template <typename Stored, std::size_t N> class TableBackedSet : public ParameterSet {
public:
    int SetVar(std::uint32_t id, double value) override {
        stored();
        Stored* slot = slotOf(id);
        if (slot == nullptr) {
            reportUnknownId(Operation::SetVar);
            return 1;
        }
        *slot = convert(value);
        return 0;
    }
    int GetVar(std::uint32_t id, double& value) override {
        const Stored* slot = slotOf(id);
        if (slot == nullptr) {
            reportUnknownId(Operation::GetVar);
            value = 0.0;
            return 1;
        }
        value = *slot;
        return 0;
    }

protected:
    TableBackedSet(std::span<const VarDef> table, ParameterFile file, std::string section)
        : ParameterSet(table, file) {
        for (const VarDef& row : table) {
            SetDefault(row.id);
        }
        setSection(std::move(section));
    }
    // A settings value is kept as an integer: 1.7 means English. Not virtual: the defaults are
    // stored while the derived class is not yet constructed.
    static Stored convert(double value) {
        if constexpr (std::is_integral_v<Stored>) {
            return TruncateToInt32(value);
        } else {
            return value;
        }
    }
    // Called by every SetVar, before it stores.
    virtual void stored() {}

    std::array<Stored, N> m_values{};

private:
    Stored* slotOf(std::uint32_t id) {
        const std::span<const VarDef> rows = table();
        for (std::size_t i = 0; i < rows.size() && i < N; ++i) {
            if (rows[i].id == id) {
                return &m_values[i];
            }
        }
        return nullptr;
    }
};

// Settings of the configuration file's "Global Settings" section; values stored as given.
class clGlobals final : public TableBackedSet<double, 3> {
public:
    clGlobals();

    // Convenience for the many readers of the two values used everywhere.
    int trafoCount();
    double nominalVoltage();

protected:
    void reportUnknownId(Operation operation) override;
    void stored() override;
};

// Settings of KELVRA.INI's "Internals" section; values held as integers (truncated).
class clInits final : public TableBackedSet<std::int32_t, 2> {
public:
    clInits();

protected:
    void reportUnknownId(Operation operation) override;
};

// The single program-wide instances.
clGlobals& Globals();
clInits& Inits();

// Back to the values at program start (used when a new simulation is set up in-process).
void ResetGlobalSettings();

} // namespace kelvra
