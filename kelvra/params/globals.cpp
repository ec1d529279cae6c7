// SPDX-License-Identifier: MIT
#include "kelvra/params/globals.h"

#include "kelvra/params/model_generation.h"

#include "kelvra/params/number_text.h"

#include <string>

namespace kelvra {

namespace {

// Row order is slot order in m_values: trafoCount reads slot 0 and nominalVoltage slot 1, so
// reordering these rows changes what those accessors return.
constexpr VarDef kGlobalsTable[] = {
    {kVarTrafoAnz, 1, 3, 10, 0, 119, "TrafoAnz"},
    {kVarNennspannung, 400, 20000, 720000, 0, 120, "Nennspannung"},
    {kVarVersion, 200, 200, 1000, 0, 121, "Version"},
};

// clInits keeps std::int32_t slots, so values stored for these rows are truncated toward zero.
constexpr VarDef kInitsTable[] = {
    {kVarLanguage, 0, 1, 2, 0, 123, "Language"},
    {kVarHelpSystem, 0, 0, 1, 0, 124, "HelpSystem"},
};

// Names the failing method in the error caption; a value outside the enumerators gives an empty
// name.
const char* operationName(ParameterSet::Operation operation) {
    switch (operation) {
    case ParameterSet::Operation::CheckVar:
        return "CheckVar";
    case ParameterSet::Operation::GetVarName:
        return "GetVarName";
    case ParameterSet::Operation::GetIniName:
        return "GetIniName";
    case ParameterSet::Operation::GetVarFrac:
        return "GetVarFrac";
    case ParameterSet::Operation::SetVar:
        return "SetVar";
    case ParameterSet::Operation::GetVar:
        return "GetVar";
    case ParameterSet::Operation::SetDefault:
        return "SetDefault";
    }
    return "";
}

// Builds a caption such as "clGlobals::GetVar:"; CheckVar reports an undefined value id, every
// other operation an undefined name id.
void reportFor(const char* className, ParameterSet::Operation operation) {
    showInternalError(std::string(className) + "::" + operationName(operation) + ":",
                      operation == ParameterSet::Operation::CheckVar ? "ValID not defined"
                                                                     : "NameID not defined");
}

} // namespace

clGlobals::clGlobals()
    : TableBackedSet(kGlobalsTable, ParameterFile::Configuration, "Global Settings") {}

// SetVar calls this before looking up the slot, so the model generation moves even when the id is
// unknown and nothing is stored.
void clGlobals::stored() {
    ModelChanged();
}

// Slot 0 holds TrafoAnz as a double; the cast truncates toward zero.
int clGlobals::trafoCount() {
    return static_cast<int>(m_values[0]);
}
double clGlobals::nominalVoltage() {
    return m_values[1];
}

void clGlobals::reportUnknownId(Operation operation) {
    reportFor("clGlobals", operation);
}

clInits::clInits() : TableBackedSet(kInitsTable, ParameterFile::Settings, "Internals") {}

void clInits::reportUnknownId(Operation operation) {
    reportFor("clInits", operation);
}

// Constructed on the first call, which stores every table default; later calls return the same
// object.
clGlobals& Globals() {
    static clGlobals instance;
    return instance;
}

clInits& Inits() {
    static clInits instance;
    return instance;
}

// Both loops restore each row by its id through SetDefault; calling Globals() or Inits() here also
// creates an instance not yet made.
void ResetGlobalSettings() {
    for (const VarDef& row : Globals().table()) {
        Globals().SetDefault(row.id);
    }
    for (const VarDef& row : Inits().table()) {
        Inits().SetDefault(row.id);
    }
}

} // namespace kelvra
