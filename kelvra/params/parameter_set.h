// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/params/parameter_file.h"
#include "platform/core/message_sink.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kelvra {

// One row of a parameter set's constant table. The order of the rows is the order of the
// defaults, of writing and of reading.
struct VarDef {
    std::uint32_t id;
    double minimum;
    double defaultValue;
    double maximum;
    std::uint32_t decimals;
    std::uint32_t nameTextId; // row of text group 3; UINT32_MAX for a variable without name
    const char* key;
};

inline constexpr std::uint32_t kNoNameText = 0xFFFFFFFFu;

// The common mechanism of all parameter sets: id lookup in the constant table, range check
// with messages, names, keys, decimals, and persistence one key at a time in a profile file.
// A derived class stores the values (SetVar/GetVar) and may adjust the rest.
class ParameterSet {
public:
    enum class Operation {
        CheckVar,
        GetVarName,
        GetIniName,
        GetVarFrac,
        SetVar,
        GetVar,
        SetDefault
    };

    virtual ~ParameterSet() = default;
    ParameterSet(const ParameterSet&) = delete;
    ParameterSet& operator=(const ParameterSet&) = delete;

    // 0 in range, 1 id unknown, 2 below minimum, 3 above maximum; out-of-range values are
    // clamped, and with showMessage == 1 the clamp is reported with text 1000 or 1001.
    int CheckVar(std::uint32_t id, double& value, int showMessage);
    // The display name in the current language; nullptr for an unknown id.
    virtual const char* GetVarName(std::uint32_t id);
    const char* GetIniName(std::uint32_t id);
    virtual std::uint32_t GetVarFrac(std::uint32_t id);
    virtual int SetVar(std::uint32_t id, double value) = 0;
    virtual int GetVar(std::uint32_t id, double& value) = 0;
    int SetDefault(std::uint32_t id);

    virtual int WriteVar(MessageOwner owner, std::uint32_t id, const std::string& path);
    // Writes every row with one writing of the file (see ParameterFileWriter): all rows or none.
    virtual int WriteAll(MessageOwner owner, const std::string& path);
    virtual int ReadVar(MessageOwner owner, std::uint32_t id, const std::string& path);
    // Reads the rows from one reading of the file (see ParameterFileReader).
    virtual int ReadAll(MessageOwner owner, const std::string& path);

    const std::string& section() const { return m_section; }
    std::span<const VarDef> table() const { return m_table; }

protected:
    ParameterSet(std::span<const VarDef> table, ParameterFile file);

    // The row of id, or nullptr after showing the class's box for that operation.
    const VarDef* findOrReport(std::uint32_t id, Operation operation);
    // The row of id, or nullptr; shows nothing.
    const VarDef* find(std::uint32_t id) const;
    // Caption and text of the box for an id that is not in the table.
    virtual void reportUnknownId(Operation operation) = 0;
    // The text of one value as written into the file.
    virtual std::string formatValue(std::uint32_t id, double value);

    void setSection(std::string section) { m_section = std::move(section); }
    ParameterFile file() const { return m_file; }

    // Profile access shared by the sets: the value text of a key ("Error" when missing) and
    // writing one key with the write-failure message. Both go through the session on path, if
    // there is one; there a refused write shows no message of its own (the commit does).
    std::string readKeyText(const std::string& path, const char* key) const;
    // Whether the file (or the session on path) has key in the set's section.
    bool hasKey(const std::string& path, const char* key) const;
    int writeKeyText(MessageOwner owner, const std::string& path, const char* key,
                     const std::string& text);

    // Runs readRows on one reading of the file: the session's on path, or one of its own (then
    // a file too large to be read gives its message and 1 without reading any row).
    int readOnce(MessageOwner owner, const std::string& path, const std::function<int()>& readRows);
    // Runs writeRows on one writing of the file: the writer on path, or one of its own that is
    // committed afterwards (all or nothing, one message on failure).
    int writeOnce(MessageOwner owner, const std::string& path,
                  const std::function<int()>& writeRows);

    // The file messages, in the current language.
    void showMissingKey(MessageOwner owner, const char* key) const;
    void showBadValue(MessageOwner owner, const char* key, const std::string& text) const;

private:
    std::span<const VarDef> m_table;
    ParameterFile m_file;
    std::string m_section;
};

} // namespace kelvra
